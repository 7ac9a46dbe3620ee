import { onPageReturn } from "./pageReturn";

const showWindow = () => {
  document.dispatchEvent(new Event("visibilitychange"));
  window.dispatchEvent(new Event("focus"));
};

describe("onPageReturn", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("counts a restore that raises both events once, and a later return again", () => {
    const fn = vi.fn();
    const stop = onPageReturn(fn);
    showWindow();
    expect(fn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5000);
    window.dispatchEvent(new Event("focus"));
    expect(fn).toHaveBeenCalledTimes(2);
    stop();
    vi.advanceTimersByTime(5000);
    showWindow();
    expect(fn).toHaveBeenCalledTimes(2);
  });

  it("ignores the window being hidden", () => {
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    const fn = vi.fn();
    const stop = onPageReturn(fn);
    showWindow();
    expect(fn).not.toHaveBeenCalled();
    stop();
    visibility.mockRestore();
  });
});
