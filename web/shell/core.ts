// The page side of the native bridge. Load with dynamic import() inside the shell only.

/** What the shell injects as window.__TORVANE__ before any page script runs. */
export type ShellBridge = {
  readonly label: string;
  invoke(service: string | null, command: string, args: Record<string, unknown>): Promise<unknown>;
  openChannel(onmessage: (message: unknown) => void): number;
  closeChannel(id: number): void;
};

const outsideShell = "not running inside the desktop shell";

function bridge(): ShellBridge | undefined {
  return (window as unknown as { __TORVANE__?: ShellBridge }).__TORVANE__;
}

/**
 * Calls a native command. `service` null names one of the program's own commands. Resolves with
 * the command's result; rejects with the command's error text (a string).
 */
export function invoke<T>(
  service: string | null,
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(outsideShell);
  return b.invoke(service, command, args) as Promise<T>;
}

/** A page-side receiver that a command streams messages to, in order, before it completes. */
export class Channel<T> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    const b = bridge();
    if (!b) throw new Error(outsideShell);
    this.onmessage = onmessage;
    this.id = b.openChannel((message) => this.onmessage(message as T));
  }

  /** Stops delivery; messages that arrive later are dropped. */
  close(): void {
    bridge()?.closeChannel(this.id);
  }

  /** How a channel travels inside a command's arguments. */
  toJSON(): { __channel__: number } {
    return { __channel__: this.id };
  }
}

/** The label of the window this page is shown in, known without a call. */
export function currentWindowLabel(): string {
  const b = bridge();
  if (!b) throw new Error(outsideShell);
  return b.label;
}
