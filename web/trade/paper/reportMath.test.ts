import type { Fill } from "../../foundation/replies";
import {
  csvFileName,
  csvText,
  equityDayLabel,
  equityGeometry,
  equitySeries,
  fillAction,
  formatRate,
  sortFills,
} from "./reportMath";

describe("csvText", () => {
  it("writes the first row's keys in order, after the byte-order mark, without a trailing line feed", () => {
    const text = csvText([
      { id: 1, symbol: "au2608", realized: null },
      { id: 2, symbol: "ag2608", realized: -380, extra: "dropped" },
    ]);
    expect(text).toBe("\uFEFFid,symbol,realized\n1,au2608,\n2,ag2608,-380");
  });

  it.each([
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["carriage\ronly", '"carriage\ronly"'],
    ["\r\n", `"'\r\n"`],
    ["=HYPERLINK(1)", "'=HYPERLINK(1)"],
    ["-380", "-380"],
    ["+1.5", "+1.5"],
    ["-.5", "-.5"],
    ["+A1", "'+A1"],
    ["-2+3", "'-2+3"],
    ["@sum", "'@sum"],
    ["-x,y", `"'-x,y"`],
  ])("writes the text %j as %j", (value, cell) => {
    expect(csvText([{ rule_id: value }])).toBe(`\uFEFFrule_id\n${cell}`);
  });

  it("leaves numbers alone, negative ones included", () => {
    expect(csvText([{ a: -1.5, b: 0 }])).toBe("\uFEFFa,b\n-1.5,0");
  });

  it("gives an empty cell for a key a later row lacks", () => {
    expect(csvText([{ a: 1, b: 2 }, { a: 3 }])).toBe("\uFEFFa,b\n1,2\n3,");
  });

  it("names the file by the UTC date of the export", () => {
    // 01:00 at UTC+8 is still the previous day in UTC.
    expect(csvFileName(new Date("2026-03-14T17:00:00Z"))).toBe("纸上交易明细_2026-03-14.csv");
  });
});

describe("equitySeries", () => {
  const now = new Date(2026, 2, 14, 12);

  it.each([
    [100010, 1, false],
    [101000, 2, true],
  ])("one daily entry of %s over initial 100000 gives %s point(s)", (equity, n, initial) => {
    const s = equitySeries([{ day: "2026-03-14", equity }], [], 100000, now);
    expect(s.points.length).toBe(n);
    expect(s.withInitial).toBe(initial);
  });

  it("uses the realised points when there are no daily entries", () => {
    const ts = (d: number) => new Date(2026, 2, d, 15).getTime() / 1000;
    const s = equitySeries(
      [],
      [10, 11, 12].map((d) => ({ ts: ts(d), equity: 1000 + d })),
      0,
      now,
    );
    expect(s.fromRealised).toBe(true);
    expect(s.points.map((p) => p.label)).toEqual(["03-10", "03-11", "03-12"]);
  });

  it("marks a day after today as the night session", () => {
    expect(equityDayLabel("2026-03-15", now)).toBe("03-15 夜盘");
    expect(equityDayLabel("2026-03-14", now)).toBe("03-14");
  });

  it("draws a flat series along the bottom", () => {
    const g = equityGeometry([500, 500, 500], 0);
    expect(g.coords.map((c) => c.y)).toEqual([74, 74, 74]);
    expect(g.coords.map((c) => c.x)).toEqual([4, 500, 996]);
    expect(g.baseY).toBeNull();
  });

  it("includes the initial cash in the range", () => {
    const g = equityGeometry([110, 120], 100);
    expect([g.lo, g.hi]).toEqual([100, 120]);
    expect(g.baseY).toBe(74);
    expect(g.coords[1]!.y).toBe(10);
  });
});

describe("fills", () => {
  const fill = (over: Partial<Fill>): Fill => ({
    id: 1,
    ts: 100,
    symbol: "CN.SHFE.au2608",
    instrument: "futures",
    kind: "entry",
    side: "buy",
    qty: 1,
    price: 1,
    fee: 1,
    realized: null,
    ...over,
  });

  it.each([
    [{ symbol: "au2608C600" }, "买入开仓"],
    [{}, "开多"],
    [{ side: "sell" }, "开空"],
    [{ kind: "stop", side: "buy" }, "平多 · 止损"],
    [{ kind: "odd", instrument: "option", side: "sell" }, "卖出平仓 · odd"],
  ])("%j reads %s", (over, want) => expect(fillAction(fill(over))).toBe(want));

  it("sorts newest first, ties by id", () => {
    const sorted = sortFills([
      fill({ id: 1, ts: 5 }),
      fill({ id: 3, ts: 9 }),
      fill({ id: 2, ts: 9 }),
    ]);
    expect(sorted.map((f) => f.id)).toEqual([3, 2, 1]);
  });

  it.each([
    [0.5, "50.0%"],
    [12.3456, "1,234.6%"],
    [null, "--"],
    [1e308, "--"],
  ])("formatRate(%s) = %s", (v, want) => expect(formatRate(v)).toBe(want));
});
