import { act, fireEvent, render, screen } from "@testing-library/react";

import type { Bar, Position } from "../../foundation/records";
import { PositionCard, type PositionCardProps } from "./PositionCard";

const position = (over: Partial<Position> = {}): Position => ({
  symbol: "OPT",
  code: "au2608C600",
  name: "",
  direction: "long",
  qty: 5,
  avg_price: 12,
  last_price: 14,
  unrealized_pnl: -50,
  unrealized_pct: -2,
  instrument: "option",
  underlying: "CN.SHFE.au2608",
  ...over,
});

/** Closes that rise by one a bar: MA5 stays above MA20 once both exist. */
const rising = (n: number): Bar[] =>
  Array.from({ length: n }, (_, i) => ({
    close_ts: i * 60,
    open: 100 + i,
    high: 101 + i,
    low: 99 + i,
    close: 100 + i,
    volume: 1,
    trading_day: "",
  }));

function renderCard(over: Partial<PositionCardProps> = {}) {
  const props: PositionCardProps = {
    p: position(),
    bars: [],
    zoom: 120,
    timeframe: "1m",
    busy: false,
    vixMode: false,
    vixBars: undefined,
    vixStatus: "",
    onJump: vi.fn(),
    onClose: vi.fn(async () => ({ ok: true as const })),
    onToggleVix: vi.fn(),
    ...over,
  };
  render(<PositionCard {...props} />);
  return props;
}

const card = () => screen.getByTestId("monitor.card");

describe("card clicks", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("toggles the volatility view 200 ms after a single click", () => {
    const props = renderCard();
    fireEvent.click(card());
    act(() => vi.advanceTimersByTime(199));
    expect(props.onToggleVix).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(props.onToggleVix).toHaveBeenCalledWith("CN.SHFE.au2608");
  });

  it("jumps once on a double click and does not toggle", () => {
    const props = renderCard();
    fireEvent.click(card());
    fireEvent.click(card());
    fireEvent.doubleClick(card());
    act(() => vi.advanceTimersByTime(500));
    expect(props.onJump).toHaveBeenCalledTimes(1);
    expect(props.onJump).toHaveBeenCalledWith("CN.SHFE.au2608");
    expect(props.onToggleVix).not.toHaveBeenCalled();
  });

  it("does nothing for an option without an underlying", () => {
    const props = renderCard({ p: position({ underlying: undefined }) });
    fireEvent.click(card());
    fireEvent.doubleClick(card());
    act(() => vi.advanceTimersByTime(500));
    expect(props.onJump).not.toHaveBeenCalled();
    expect(props.onToggleVix).not.toHaveBeenCalled();
    expect(card().getAttribute("title")).toBeNull();
  });
});

describe("card figures", () => {
  it.each([
    [-2, "−50-2.0%"],
    [1e21, "−50--"],
    [-3e300, "−50--"],
  ])("shows a P&L percent of %s beside the P&L as %s", (unrealized_pct, want) => {
    renderCard({ p: position({ unrealized_pct }) });
    expect(card().textContent).toContain(want);
  });
});

describe("card chart", () => {
  it.each([
    [19, "均线待足 20 根"],
    [60, "多"],
  ])("with %s bars reads %s", (n, text) => {
    renderCard({ bars: rising(n) });
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("says the underlying's bars have not arrived", () => {
    renderCard();
    expect(screen.getByText("标的行情未到")).toBeTruthy();
  });

  it("puts a stop below the bars on the bottom edge", () => {
    renderCard({ bars: rising(30), p: position({ stop: 50 }) });
    expect(screen.getByTestId("monitor.lineLabel").textContent).toBe("↓ 50.00");
  });

  it("stacks two labels beyond the same edge, each on one line", () => {
    renderCard({ bars: rising(30), p: position({ stop: 1500, targets: [{ price: 1600 }] }) });
    const labels = screen.getAllByTestId("monitor.lineLabel");
    expect(labels.map((l) => l.textContent)).toEqual(["↑ 1,600", "↑ 1,500"]);
    expect(labels.map((l) => l.style.top)).toEqual(["0px", "11px"]);
    expect(labels.map((l) => l.style.whiteSpace)).toEqual(["nowrap", "nowrap"]);
  });

  it("draws a volatility series that carries only closes as a line", () => {
    const closes = [18.2, 19.5, 21.1, 20.4];
    renderCard({ vixMode: true, vixBars: closes.map((close) => ({ close })) });
    const line = screen.getByTestId("monitor.closeLine");
    expect(line.getAttribute("points")?.split(" ")).toHaveLength(closes.length);
    expect(line.getAttribute("points")).not.toContain("NaN");
  });

  it("shows the percentile of the volatility series", () => {
    renderCard({ vixMode: true, vixBars: rising(10) });
    expect(screen.getByText(/一年分位/).textContent).toContain("100%");
  });
});

describe("card close menu", () => {
  it("keeps the menu open with the engine's error", async () => {
    const onClose = vi.fn(async () => ({ ok: false as const, error: "休市" }));
    renderCard({ onClose });
    fireEvent.mouseEnter(card());
    fireEvent.click(screen.getByRole("button", { name: "平仓 ▾" }));
    expect(screen.getAllByRole("menuitem").map((m) => m.textContent)).toEqual([
      "全平5 手",
      "平 1/23 手",
      "平 1/32 手",
    ]);
    await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: /平 1\/2/ })));
    expect(onClose).toHaveBeenCalledWith("au2608C600", 0.5);
    expect(screen.getByRole("menu").textContent).toContain("休市");
  });
});
