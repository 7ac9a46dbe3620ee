import { act, fireEvent, render, screen } from "@testing-library/react";

import { api } from "../../foundation/api";
import { markFallback } from "../../foundation/connection";
import type { TradeLogEntry, TradeLogPage } from "../../foundation/replies";
import { TradeLogPanel } from "./TradeLogPanel";

const empty: TradeLogPage = { ok: true, since: 0, rows: [], total: 0, stats: null, detail: "" };
const row: TradeLogEntry = {
  id: 1,
  ts: 0,
  first_ts: 0,
  count: 1,
  result: "reject",
  result_label: "被拒",
  tone: "red",
  kind_label: "开仓",
  symbol: "CN.SHFE.au2608",
  code: "",
  source: "",
  reason: "premium_cap",
  reason_label: "权利金上限",
  detail: "",
  metrics: {},
};
const failed = () =>
  markFallback(
    { ok: false, since: 0, rows: [], total: 0, stats: null, detail: "" },
    { kind: "down", message: "Failed to fetch", status: null },
  );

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

  it.each([
    ["a failed re-read of the same filters keeps the rows, marked", null, 1, true],
    ["a failed read for other filters does not show them as its result", "7 天", 0, false],
  ])("%s", async (_, tab, rows, stale) => {
    const read = vi.spyOn(api, "tradeLog").mockResolvedValue({ ...empty, rows: [row], total: 1 });
    render(<TradeLogPanel active />);
    await act(async () => {});
    expect(screen.getAllByTestId("log.row")).toHaveLength(1);
    read.mockImplementation(async () => failed());
    if (tab) fireEvent.click(screen.getByText(tab));
    else await act(async () => vi.advanceTimersByTime(15_000));
    await act(async () => {});
    expect(screen.queryAllByTestId("log.row")).toHaveLength(rows);
    expect(screen.queryByTestId("log.stale") !== null).toBe(stale);
    if (!stale) expect(screen.getByText("当前模式读不到动作日志（未接实时引擎）")).toBeTruthy();
  });
});
