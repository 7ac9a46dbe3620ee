import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { Channel, currentWindowLabel, invoke } from "./core";
import { listen } from "./event";
import { writeTextFile } from "./commands";

type Receiver = (message: unknown) => void;

function installBridge(reply: (service: string | null, command: string, args: string) => unknown) {
  const receivers = new Map<number, Receiver>();
  let next = 1;
  const calls: { service: string | null; command: string; args: unknown }[] = [];
  const bridge = {
    label: "positions-mini",
    // The real bridge serialises with JSON.stringify, so channels travel through toJSON().
    invoke: vi.fn(async (service: string | null, command: string, args: object) => {
      const json = JSON.stringify(args);
      calls.push({ service, command, args: JSON.parse(json) });
      return reply(service, command, json);
    }),
    openChannel: (fn: Receiver) => {
      receivers.set(next, fn);
      return next++;
    },
    closeChannel: (id: number) => receivers.delete(id),
  };
  Object.assign(window, { __TORVANE__: bridge });
  return { calls, receivers };
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__TORVANE__;
});

describe("outside the shell", () => {
  it("rejects calls with a plain text and knows no label", async () => {
    await expect(invoke("app", "version")).rejects.toBe("not running inside the desktop shell");
    expect(() => currentWindowLabel()).toThrow();
  });
});

describe("inside the shell", () => {
  let bridge: ReturnType<typeof installBridge>;
  beforeEach(() => {
    bridge = installBridge((_s, command) => {
      if (command === "listen") return 7;
      if (command === "write_text_file") throw "写入 /x 失败：Is a directory (os error 21)";
      return null;
    });
  });

  it("passes own commands with a null service and rejects with the command's text", async () => {
    await expect(writeTextFile("/x", "a\r\n中")).rejects.toBe(
      "写入 /x 失败：Is a directory (os error 21)",
    );
    expect(bridge.calls[0]).toEqual({
      service: null,
      command: "write_text_file",
      args: { path: "/x", content: "a\r\n中" },
    });
  });

  it("sends a channel as its reference and delivers to its current handler", () => {
    const channel = new Channel<number>();
    const seen: number[] = [];
    channel.onmessage = (n) => seen.push(n);
    expect(JSON.parse(JSON.stringify({ on: channel }))).toEqual({
      on: { __channel__: channel.id },
    });
    bridge.receivers.get(channel.id)?.(4);
    expect(seen).toEqual([4]);
    channel.close();
    expect(bridge.receivers.has(channel.id)).toBe(false);
  });

  it("listens through a channel and unlistens with the returned function", async () => {
    const payloads: unknown[] = [];
    const unlisten = await listen<string>("zq:focus-symbol", (e) => payloads.push(e.payload));
    const listenCall = bridge.calls[0];
    const ref = (listenCall?.args as { handler: { __channel__: number } }).handler;
    bridge.receivers.get(ref.__channel__)?.({
      event: "zq:focus-symbol",
      id: 7,
      payload: "US.X.AAPL",
    });
    expect(payloads).toEqual(["US.X.AAPL"]);

    unlisten();
    expect(bridge.receivers.size).toBe(0);
    expect(bridge.calls[1]).toEqual({
      service: "event",
      command: "unlisten",
      args: { event: "zq:focus-symbol", eventId: 7 },
    });
  });

  it("knows its window label without a call", () => {
    expect(currentWindowLabel()).toBe("positions-mini");
    expect(bridge.calls).toHaveLength(0);
  });
});
