import { render, screen } from "@testing-library/react";

import type { ScreenFilter, ScreenRow } from "../foundation/records";
import { KeyInstrumentsPanel } from "./KeyInstrumentsPanel";
import type { ScreenerState } from "./useScreener";

const filters = [
  { id: "focussed", name: "重点品种", conditions: [] },
  { id: "momentum", name: "多空动量", conditions: [] },
  { id: "near-expiry", name: "临期期权", conditions: [] },
  { id: "mine", name: "我的", conditions: [{}, {}] },
] as unknown as ScreenFilter[];

const row = (over: Partial<ScreenRow>): ScreenRow => ({
  symbol: "CN.SHFE.rb2601",
  name: "螺纹",
  direction: "long",
  metric: "",
  reason: "",
  filter_id: "",
  trading_day: "2026-10-16",
  ...over,
});

const state = (over: Partial<ScreenerState>): ScreenerState => ({
  active: "focussed",
  rows: [],
  note: null,
  basis: null,
  products: [],
  productsNote: null,
  loading: false,
  staleAt: null,
  ...over,
});

function show(over: Partial<ScreenerState>) {
  render(
    <KeyInstrumentsPanel
      filters={filters}
      screener={state(over)}
      onSelect={vi.fn()}
      onCreateFilter={vi.fn()}
      onDeepDive={vi.fn()}
    />,
  );
  return screen.getByTestId("today.screener").textContent ?? "";
}

describe("KeyInstrumentsPanel", () => {
  it.each([
    ["a note replaces the empty text", { note: "盘后不筛" }, "盘后不筛"],
    [
      "a monitored basis without rows",
      { basis: "monitored" },
      "引擎当前没有在盯任何品种 —— 去 config/rules 确认有没有启用中的规则。",
    ],
    ["nothing hit", {}, "当前筛选条件下没有命中品种。可调整阈值或新建筛选器。"],
    [
      "near-expiry with products only still counts as empty",
      { active: "near-expiry", products: [row({})] },
      "当前筛选条件下没有命中品种。",
    ],
  ])("empty: %s", (_, over, text) => {
    expect(show(over)).toContain(text);
  });

  it("shows near-expiry products with estimated days and expiry, coloured by days left", () => {
    const text = show({
      active: "near-expiry",
      rows: [row({})],
      products: [
        row({ name: "白银", days: 2, estimated: true, expiry: "10-18", contracts: 12 }),
        row({ name: "", product_name: "黄金", days: 1, expiry: "10-17" }),
      ],
      productsNote: "按品种聚合",
    });
    expect(text).toContain("按品种聚合");
    expect(text).toContain("约 2 天");
    expect(text).toContain("约 10-18");
    expect(text).toContain("黄金");
    const days = screen.getAllByTestId("screener.days");
    expect(days.map((d) => d.style.color)).toEqual(["rgb(245, 165, 36)", "rgb(245, 71, 92)"]);
    expect(screen.getByTestId("today.screener.count").textContent).toBe("2");
  });

  it("puts the short-side separator above the first negative momentum row only", () => {
    show({
      active: "momentum",
      rows: [
        row({ metric_pct: 2 }),
        row({ metric_pct: 0 }),
        row({ metric_pct: -1 }),
        row({ metric_pct: -3 }),
      ],
    });
    const separators = screen.getAllByTestId("screener.separator");
    expect(separators.map((s) => s.textContent)).toEqual(["── 空头榜 ──"]);
    const body = separators[0]!.parentElement!;
    expect([...body.children].indexOf(separators[0]!)).toBe(2);
  });

  it("tells a user's filter by its conditions and shows hit rows as text", () => {
    const text = show({
      active: "mine",
      rows: [row({ kind: "monitored", reason: "<script>x</script>" })],
    });
    expect(text).toContain("条件可自定义：指标 · 阈值 · 周期 · 推送方式（2 个条件）");
    expect(screen.getByText("监测").getAttribute("title")).toBe("引擎正在监测，条件尚未成立");
    expect(screen.getByText("<script>x</script>")).toBeTruthy();
  });

  it("shows no hit count and no monitored chip while the selected filter loads", () => {
    const text = show({ loading: true, rows: [row({})], basis: "monitored" });
    expect(screen.queryByTestId("today.screener.count")).toBeNull();
    expect(text).not.toContain("监测清单");
  });
});
