import type { TradeLogEntry } from "../../foundation/replies";
import { diagnosticText, headerCount, logMetricsSummary, logTiles, mergeTag } from "./tradeLogMath";

const row = (over: Partial<TradeLogEntry>): TradeLogEntry => ({
  id: 1,
  ts: new Date(2026, 2, 14, 9, 5, 7).getTime() / 1000,
  first_ts: 0,
  count: 1,
  result: "reject",
  result_label: "被拒",
  tone: "red",
  kind_label: "开仓",
  symbol: "CN.SHFE.au2608",
  code: "au2608C600",
  source: "",
  reason: "premium_cap",
  reason_label: "权利金上限",
  detail: "",
  metrics: {},
  ...over,
});

describe("logMetricsSummary", () => {
  it.each([
    [{ result: "fill", metrics: { qty: 2, price: 3521.5 } }, "2 手 @ 3,521.5"],
    [{ result: "fill", metrics: { qty: 1e308, price: 3521.5 } }, "-- 手 @ 3,521.5"],
    [{ result: "fill", metrics: { qty: 2 } }, "已成交"],
    [{ metrics: { premium_room: 1200.4, premium_cap: 50000 } }, "余量 ¥1,200 / 上限 ¥50,000"],
    [{ metrics: { premium_room: 1, notional: 99999.6 } }, "名义 ¥100,000"],
    [{ metrics: { ref_price: 1234.5678 } }, "参考价 1,234.568"],
    [{}, "—"],
  ])("%j → %s", (over, want) => expect(logMetricsSummary(row(over))).toBe(want));
});

describe("merged rows", () => {
  it.each([
    [2, "×2"],
    [99, "×99"],
    [150, "×99+"],
  ])("count %s tags %s", (n, want) => expect(mergeTag(n)).toBe(want));

  it.each([
    [40, 12, "共 40 条 · 合并为 12 行"],
    [12, 12, "共 12 条"],
    [undefined, 0, "共 0 条"],
  ])("total %s with %s rows reads %s", (total, rows, want) =>
    expect(headerCount(total, rows)).toBe(want),
  );
});

describe("logTiles", () => {
  it("shows dashes without stats", () => {
    expect(logTiles(null).map((t) => t.value)).toEqual(["—", "—", "—", "—"]);
  });

  it("reads a day without signals", () => {
    const tiles = logTiles({
      rejected_today: 0,
      signals_today: 0,
      filled_today: 0,
      top_reason: null,
      keep_days: 30,
      log_total: 12345,
      reasons: [],
    });
    expect(tiles[1]).toMatchObject({ value: "0 笔", sub: "今天还没有信号" });
    expect(tiles[3]!.sub).toBe("共 12,345 条 · 落盘 SQLite");
  });

  it("gives the fill rate when there were signals", () => {
    const tiles = logTiles({
      rejected_today: 3,
      signals_today: 8,
      filled_today: 5,
      top_reason: { label: "权利金上限", count: 2, share: 0.666 },
      keep_days: 30,
      log_total: 10,
      reasons: [],
    });
    expect(tiles[1]).toMatchObject({ value: "5 / 8", sub: "信号 8 条，成交率 63%" });
    expect(tiles[2]!.sub).toBe("2 条 · 占 67%");
  });

  it.each([
    [0.666, "2 条 · 占 67%"],
    [null, "2 条"],
    [1e308, "2 条"],
    [1e20, "2 条"],
  ])("gives the top reason's share %s as %j", (share, want) => {
    const top_reason = { label: "权利金上限", count: 2, share };
    const stats = { rejected_today: 2, signals_today: 0, filled_today: 0, top_reason };
    expect(logTiles({ ...stats, keep_days: 30, log_total: 2, reasons: [] })[2]!.sub).toBe(want);
  });
});

describe("diagnosticText", () => {
  it("lists the present metrics in field order, money rounded and numbers plain", () => {
    const text = diagnosticText(
      row({ detail: "额度满", metrics: { qty: 1234.5, premium_cap: 50000.4, equity: 80000 } }),
    );
    expect(text.split("\n")).toEqual([
      "被拒 · 开仓 · CN.SHFE.au2608 au2608C600",
      "时间 2026/3/14 09:05:07",
      "原因 权利金上限（premium_cap）",
      "说明 额度满",
      "权益 ¥80,000",
      "权利金上限 ¥50,000",
      "这一单手数 1234.5",
    ]);
  });

  it("leaves out the empty lines", () => {
    const text = diagnosticText(row({ reason: "", code: "" }));
    expect(text.split("\n")).toHaveLength(3);
  });
});
