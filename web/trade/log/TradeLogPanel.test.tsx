import { act, fireEvent, render, screen } from "@testing-library/react";

import { api } from "../../foundation/api";
import type { TradeLogPage } from "../../foundation/replies";
import { TradeLogPanel } from "./TradeLogPanel";

const empty: TradeLogPage = { ok: true, since: 0, rows: [], total: 0, stats: null, detail: "" };

describe("TradeLogPanel", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("sends one request for a symbol typed within 300 ms, trimmed", async () => {
    const read = vi.spyOn(api, "tradeLog").mockResolvedValue(empty);
    render(<TradeLogPanel active />);
    await act(async () => {});
    read.mockClear();
    const input = screen.getByPlaceholderText("标的 / 合约代码");
    fireEvent.change(input, { target: { value: "au" } });
    await act(async () => vi.advanceTimersByTime(200));
    fireEvent.change(input, { target: { value: " au2608 " } });
    await act(async () => vi.advanceTimersByTime(300));
    expect(read).toHaveBeenCalledTimes(1);
    expect(read.mock.calls[0]![0]).toMatchObject({ symbol: "au2608", days: 1, limit: 300 });
  });

  it("asks nothing while inactive and refreshes every 15 s while active", async () => {
    const read = vi.spyOn(api, "tradeLog").mockResolvedValue(empty);
    const { rerender } = render(<TradeLogPanel active={false} />);
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(read).not.toHaveBeenCalled();
    rerender(<TradeLogPanel active />);
    await act(async () => {});
    expect(read).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(15_000));
    expect(read).toHaveBeenCalledTimes(2);
    rerender(<TradeLogPanel active={false} />);
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("shows the empty text for today", async () => {
    vi.spyOn(api, "tradeLog").mockResolvedValue(empty);
    render(<TradeLogPanel active />);
    await act(async () => {});
    expect(
      screen.getByText("今天还没有动作记录 —— 有信号被拒、手动操作失败或成交，都会出现在这里"),
    ).toBeTruthy();
  });
});
