afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function settledBy(ms: number, frames: boolean): Promise<boolean> {
  vi.useFakeTimers();
  // A window that is not shown never runs its animation frames.
  if (!frames) vi.stubGlobal("requestAnimationFrame", () => 0);
  vi.resetModules();
  const { afterFirstPaint } = await import("./firstPaint");
  let settled = false;
  void afterFirstPaint.then(() => (settled = true));
  await vi.advanceTimersByTimeAsync(ms);
  return settled;
}

describe("afterFirstPaint", () => {
  it.each([
    ["waits for the next frame, not a second", 50, true, true],
    ["waits past the first frame's time in a window painting none", 50, false, false],
    ["ends a second on in a window painting none", 1000, false, true],
  ])("%s", async (_, ms, frames, want) => {
    expect(await settledBy(ms, frames)).toBe(want);
  });
});
