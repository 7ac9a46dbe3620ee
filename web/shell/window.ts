import { currentWindowLabel, invoke } from "./core";
import { listen, type ShellEvent, type UnlistenFn } from "./event";

/** Options of a new window. Sizes and places in logical pixels; x and y together or not at all. */
export type WindowOptions = {
  /** A page of ours, relative to the page root: "index.html#/positions-mini". */
  url?: string;
  title?: string;
  width?: number;
  height?: number;
  x?: number;
  y?: number;
  minWidth?: number;
  minHeight?: number;
  resizable?: boolean;
  alwaysOnTop?: boolean;
  focus?: boolean;
};

/** Physical pixels. */
export type PhysicalSize = { width: number; height: number };
/** Physical pixels. */
export type PhysicalPosition = { x: number; y: number };

/** A window of the shell, addressed by its label. */
export class ShellWindow {
  constructor(readonly label: string) {}

  show = (): Promise<void> => this.call("show");
  unminimize = (): Promise<void> => this.call("unminimize");
  setFocus = (): Promise<void> => this.call("set_focus");
  setAlwaysOnTop = (value: boolean): Promise<void> => this.call("set_always_on_top", { value });
  close = (): Promise<void> => this.call("close");
  innerSize = (): Promise<PhysicalSize> => this.call("inner_size");
  outerPosition = (): Promise<PhysicalPosition> => this.call("outer_position");
  scaleFactor = (): Promise<number> => this.call("scale_factor");
  title = (): Promise<string> => this.call("title");

  /** Resize notifications reach only the window's own page: call on getCurrentWindow(). */
  onResized(handler: (size: PhysicalSize) => void): Promise<UnlistenFn> {
    return listen<PhysicalSize>("shell:resized", (e) => handler(e.payload));
  }

  /** Move notifications reach only the window's own page: call on getCurrentWindow(). */
  onMoved(handler: (position: PhysicalPosition) => void): Promise<UnlistenFn> {
    return listen<PhysicalPosition>("shell:moved", (e) => handler(e.payload));
  }

  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke("window", command, { label: this.label, ...args });
  }
}

export function getCurrentWindow(): ShellWindow {
  return new ShellWindow(currentWindowLabel());
}

export async function getAllWindows(): Promise<ShellWindow[]> {
  const labels = await invoke<string[]>("window", "get_all_windows");
  return labels.map((label) => new ShellWindow(label));
}

type Outcome = { label: string; error?: string };

/**
 * Opens a window of ours. Resolves once the shell has created it; rejects with the shell's text
 * when it cannot (a window with that label exists, or the options are refused).
 */
export async function createWebviewWindow(label: string, options: WindowOptions): Promise<void> {
  let settle: (outcome: ShellEvent<Outcome>) => void = () => {};
  const outcome = new Promise<ShellEvent<Outcome>>((resolve) => (settle = resolve));
  const forThisLabel = (e: ShellEvent<Outcome>) => {
    if (e.payload.label === label) settle(e);
  };
  const stops = await Promise.all([
    listen<Outcome>("shell:window-created", forThisLabel),
    listen<Outcome>("shell:window-error", forThisLabel),
  ]);
  try {
    await invoke("webview", "create_webview_window", { options: { ...options, label } });
    const result = await outcome;
    if (result.event === "shell:window-error") throw result.payload.error ?? "";
  } finally {
    stops.forEach((stop) => stop());
  }
}
