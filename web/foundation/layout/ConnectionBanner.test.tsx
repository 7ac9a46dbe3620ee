import { act, render, screen } from "@testing-library/react";

import { api } from "../api";
import { apiErrors, forgetSamples, markSample, recordApiError, setAside } from "../connection";
import { bannerRetryMs, ConnectionBanner } from "./ConnectionBanner";

vi.mock("../api", () => ({
  api: {
    health: vi.fn(async () => null),
    engine: vi.fn(async () => null),
    prefs: vi.fn(async () => null),
    session: vi.fn(async () => null),
  },
}));

describe("ConnectionBanner retries", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.mocked(api.health).mockClear();
    apiErrors.set([]);
  });
  afterEach(() => {
    vi.useRealTimers();
    apiErrors.set([]);
  });

  it("keeps its rhythm while further reads fail", async () => {
    render(<ConnectionBanner />);
    act(() => recordApiError("/api/health", "down"));
    act(() => vi.advanceTimersByTime(bannerRetryMs / 2));
    act(() => recordApiError("/api/trade", "down"));
    act(() => vi.advanceTimersByTime(bannerRetryMs / 2));
    await vi.dynamicImportSettled();
    expect(api.health).toHaveBeenCalledTimes(1);
  });

  it("stops retrying once nothing fails", async () => {
    render(<ConnectionBanner />);
    act(() => recordApiError("/api/health", "down"));
    act(() => apiErrors.set([]));
    act(() => vi.advanceTimersByTime(bannerRetryMs * 2));
    await vi.dynamicImportSettled();
    expect(api.health).not.toHaveBeenCalled();
  });
});

describe("ConnectionBanner headline", () => {
  beforeEach(() => {
    apiErrors.set([]);
    forgetSamples();
  });

  it("speaks of sample data only while some is on screen", async () => {
    render(<ConnectionBanner />);
    const banner = () => screen.getByTestId("banner").textContent;
    act(() => recordApiError("/api/workbench/macro", "500 Internal Server Error"));
    expect(banner()).toContain("后端未连接");
    expect(banner()).not.toContain("本地样本数据");

    const sample = { healthy: false };
    act(() => void markSample(sample, "/api/health"));
    expect(banner()).toContain("后端未连接 · 当前显示的是本地样本数据");

    await act(async () => {
      setAside(sample);
      await new Promise((done) => setTimeout(done));
    });
    expect(banner()).not.toContain("本地样本数据");
  });
});
