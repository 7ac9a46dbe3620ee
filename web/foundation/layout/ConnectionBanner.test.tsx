import { act, render } from "@testing-library/react";

import { api } from "../api";
import { apiErrors, recordApiError } from "../connection";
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

  it("keeps its rhythm while further reads fail", () => {
    render(<ConnectionBanner />);
    act(() => recordApiError("/api/health", "down"));
    act(() => vi.advanceTimersByTime(bannerRetryMs / 2));
    act(() => recordApiError("/api/trade", "down"));
    act(() => vi.advanceTimersByTime(bannerRetryMs / 2));
    expect(api.health).toHaveBeenCalledTimes(1);
  });

  it("stops retrying once nothing fails", () => {
    render(<ConnectionBanner />);
    act(() => recordApiError("/api/health", "down"));
    act(() => apiErrors.set([]));
    act(() => vi.advanceTimersByTime(bannerRetryMs * 2));
    expect(api.health).not.toHaveBeenCalled();
  });
});
