import { act, renderHook } from "@testing-library/react";

import { formatCountdown, sessionRemaining } from "./marketSession";

describe("formatCountdown", () => {
  it.each([
    [null, ""],
    [-3, "即将"],
    [0, "即将"],
    [25, "不到 1 分"],
    [29, "不到 1 分"],
    [30, "1 分"],
    [90, "2 分"],
    [1500, "25 分"],
    [3580, "60 分"],
    [3600, "1:00"],
    [3629, "1:00"],
    [3631, "1:01"],
    [7170, "2:00"],
    [5 * 3600 + 9 * 60, "5:09"],
  ])("%s s gives %j", (seconds, want) => {
    expect(formatCountdown(seconds)).toBe(want);
  });
});

describe("sessionRemaining", () => {
  const at = 1_700_000_000_000;
  it.each([
    ["no next change", {}, 0, null],
    ["fresh reply", { next_change_in_s: 1800 }, 0, 1800],
    ["300 s later", { next_change_in_s: 1800 }, 300_000, 1500],
    ["rounds the elapsed fraction", { next_change_in_s: 10 }, 2_600, 7],
    ["never below zero", { next_change_in_s: 10 }, 60_000, 0],
    ["none for hours no clock can print", { next_change_in_s: 1e308 }, 0, null],
    ["none from 1e21 hours", { next_change_in_s: 3.6e24 }, 0, null],
  ])("%s", (_, session, elapsedMs, want) => {
    expect(sessionRemaining(session, at, at + elapsedMs)).toBe(want);
  });
});

describe("startSessionPolling", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("polls once per page: at once, every 30 s and when the page becomes visible", async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ state: "open" })));
    vi.stubGlobal("fetch", fetchMock);
    vi.resetModules();
    const { startSessionPolling } = await import("./marketSession");

    startSessionPolling();
    startSessionPolling();
    await vi.dynamicImportSettled();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(String(fetchMock.mock.calls[0])).toContain("/api/workbench/session?scope=commodity");

    await vi.advanceTimersByTimeAsync(30_000);
    expect(fetchMock).toHaveBeenCalledTimes(2);

    document.dispatchEvent(new Event("visibilitychange"));
    await vi.dynamicImportSettled();
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });
  it("keeps the newest reply when an older one answers after it", async () => {
    const held: ((reply: Response) => void)[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn(() => new Promise<Response>((done) => held.push(done))),
    );
    vi.resetModules();
    const { refreshSession, useMarketSession } = await import("./marketSession");
    const { result } = renderHook(() => useMarketSession());
    void refreshSession();
    await act(() => vi.dynamicImportSettled());
    expect(held).toHaveLength(2);

    const reply = (state: string, label: string) =>
      new Response(JSON.stringify({ state, label, scope: "commodity" }));
    await act(async () => {
      held[1]!(reply("break", "午间休市"));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.label).toBe("午间休市");
    await act(async () => {
      held[0]!(reply("open", "日盘"));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.label).toBe("午间休市");
  });
});
