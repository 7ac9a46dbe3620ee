import { afterEach, describe, expect, it, vi } from "vitest";

import { check, type DownloadEvent } from "./updater";

type Receiver = (message: unknown) => void;
type Call = { service: string | null; command: string; args: Record<string, unknown> };

// A stand-in for the shell's bridge: `answer` plays the native side and may stream through the
// channel named in the call's arguments before it settles.
function installBridge(answer: (call: Call, send: (message: unknown) => void) => unknown) {
  const receivers = new Map<number, Receiver>();
  let next = 1;
  const calls: Call[] = [];
  Object.assign(window, {
    __TORVANE__: {
      label: "main",
      invoke: vi.fn(async (service: string | null, command: string, args: object) => {
        const call = { service, command, args: JSON.parse(JSON.stringify(args)) };
        calls.push(call);
        const ref = (call.args.onEvent as { __channel__?: number } | undefined)?.__channel__;
        return answer(call, (message) => receivers.get(ref ?? -1)?.(message));
      }),
      openChannel: (fn: Receiver) => {
        receivers.set(next, fn);
        return next++;
      },
      closeChannel: (id: number) => receivers.delete(id),
    },
  });
  return { calls, receivers };
}

const found = { version: "0.2.0", currentVersion: "0.1.98", body: "修复若干问题" };

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__TORVANE__;
});

describe("check", () => {
  it("asks the updater with the time-out and answers null when nothing is newer", async () => {
    const bridge = installBridge(() => null);
    await expect(check({ timeout: 20000 })).resolves.toBeNull();
    expect(bridge.calls).toEqual([
      { service: "updater", command: "check", args: { timeout: 20000 } },
    ]);
  });

  it("answers the found release", async () => {
    installBridge(() => ({ ...found, date: "2026-12-01T08:00:00Z" }));
    const update = await check();
    expect(update).toMatchObject({ ...found, date: "2026-12-01T08:00:00Z" });
  });

  it.each([
    ["a text", "0.2.0"],
    ["no version", { currentVersion: "0.1.98" }],
    ["a numeric version", { version: 2, currentVersion: "0.1.98" }],
    ["notes of another type", { ...found, body: ["x"] }],
  ])("rejects a reply that is %s", async (_name, reply) => {
    installBridge(() => reply);
    await expect(check()).rejects.toThrow("unexpected shape");
  });
});

describe("downloadAndInstall", () => {
  const events: DownloadEvent[] = [
    { event: "Started", data: { contentLength: 300000 } },
    { event: "Progress", data: { chunkLength: 262144 } },
    { event: "Progress", data: { chunkLength: 37856 } },
    { event: "Finished" },
  ];

  it("hands the events to the handler in order and closes the channel", async () => {
    const bridge = installBridge((call, send) => {
      if (call.command === "check") return found;
      events.forEach(send);
      return null;
    });
    const update = await check();
    const seen: DownloadEvent[] = [];
    await update?.downloadAndInstall((e) => seen.push(e), { timeout: 600000 });

    expect(seen).toEqual(events);
    expect(bridge.calls[1]).toEqual({
      service: "updater",
      command: "download_and_install",
      args: { onEvent: { __channel__: 1 }, timeout: 600000 },
    });
    expect(bridge.receivers.size).toBe(0);
  });

  it("rejects with the service's text and still closes the channel", async () => {
    const bridge = installBridge((call) => {
      if (call.command === "check") return found;
      throw "update package signature rejected: the signature does not match the package";
    });
    const update = await check();
    await expect(update?.downloadAndInstall()).rejects.toMatch(/signature/);
    expect(bridge.calls[1]?.args).toEqual({ onEvent: { __channel__: 1 } });
    expect(bridge.receivers.size).toBe(0);
  });
});
