import { afterEach, describe, expect, it, vi } from "vitest";

import { createWebviewWindow, getAllWindows } from "./window";

type Receiver = (message: unknown) => void;

// A bridge whose shell answers create_webview_window with the given event.
function installShell(outcome: { event: string; error?: string }) {
  const receivers = new Map<number, { event: string; fn: Receiver }>();
  let next = 1;
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const invoke = vi.fn(async (_service: string, command: string, args: Record<string, unknown>) => {
    const plain = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
    calls.push({ command, args: plain });
    if (command === "listen") {
      const ref = plain.handler as { __channel__: number };
      const entry = receivers.get(ref.__channel__);
      if (entry) entry.event = plain.event as string;
      return ref.__channel__;
    }
    if (command === "get_all_windows") return ["main", "positions-mini"];
    if (command === "create_webview_window") {
      const label = (plain.options as { label: string }).label;
      // Another window's outcome first: it must not settle this call.
      for (const [, r] of receivers)
        if (r.event === outcome.event) {
          r.fn({ event: outcome.event, id: 1, payload: { label: "other", error: "x" } });
          r.fn({ event: outcome.event, id: 1, payload: { label, error: outcome.error } });
        }
    }
    return null;
  });
  Object.assign(window, {
    __TORVANE__: {
      label: "main",
      invoke,
      openChannel: (fn: Receiver) => {
        receivers.set(next, { event: "", fn });
        return next++;
      },
      closeChannel: (id: number) => receivers.delete(id),
    },
  });
  return { calls, receivers };
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__TORVANE__;
});

describe("createWebviewWindow", () => {
  it("resolves on the created event of its label and stops listening", async () => {
    const shell = installShell({ event: "shell:window-created" });
    await createWebviewWindow("positions-mini", { url: "index.html#/positions-mini", width: 1040 });
    const create = shell.calls.find((c) => c.command === "create_webview_window");
    expect(create?.args).toEqual({
      options: { url: "index.html#/positions-mini", width: 1040, label: "positions-mini" },
    });
    expect(shell.receivers.size).toBe(0);
  });

  it("rejects with the shell's text on the error event", async () => {
    const shell = installShell({ event: "shell:window-error", error: "already exists" });
    await expect(createWebviewWindow("positions-mini", {})).rejects.toBe("already exists");
    expect(shell.receivers.size).toBe(0);
  });
});

describe("getAllWindows", () => {
  it("addresses every window by its label", async () => {
    const shell = installShell({ event: "shell:window-created" });
    const windows = await getAllWindows();
    expect(windows.map((w) => w.label)).toEqual(["main", "positions-mini"]);
    await windows[1]?.setAlwaysOnTop(true);
    expect(shell.calls.at(-1)).toEqual({
      command: "set_always_on_top",
      args: { label: "positions-mini", value: true },
    });
  });
});
