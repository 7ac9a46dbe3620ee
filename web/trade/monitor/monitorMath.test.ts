import type { Position } from "../../foundation/records";
import {
  barSymbols,
  clampPage,
  crossState,
  isNearStop,
  lineProgress,
  movingAverage,
  pageCount,
  percentile,
  positionsGridLayout,
  sparklineRange,
  cardPriceDigits,
  formatCardPercent,
  formatCardPrice,
} from "./monitorMath";

describe("grid", () => {
  it.each([
    [0, 3, 2, 12],
    [1, 1, 1, 1],
    [3, 3, 1, 3],
    [5, 3, 2, 5],
    [7, 3, 3, 7],
    [12, 4, 3, 12],
    [13, 4, 3, 12],
    [30, 4, 3, 12],
  ])("%s positions → %s × %s, %s a page", (n, cols, rows, perPage) => {
    expect(positionsGridLayout(n)).toEqual({ cols, rows, perPage });
  });

  it.each([
    [0, 1],
    [12, 1],
    [13, 2],
    [25, 3],
  ])("%s positions make %s page(s)", (n, pages) => expect(pageCount(n)).toBe(pages));

  it("keeps the page within range when pages shrink", () => {
    expect(clampPage(2, 2)).toBe(1);
    expect(clampPage(-1, 2)).toBe(0);
    expect(clampPage(1, 3)).toBe(1);
  });
});

describe("bar keys", () => {
  const pos = (over: Partial<Position>): Position => ({
    symbol: "X",
    name: "",
    direction: "long",
    qty: 1,
    avg_price: 1,
    last_price: 1,
    unrealized_pnl: 0,
    unrealized_pct: 0,
    ...over,
  });
  it("shares one key among options on the same underlying and drops empty ones", () => {
    const list = [
      pos({ symbol: "o1", instrument: "option", underlying: "CN.SHFE.au2608" }),
      pos({ symbol: "o2", instrument: "option", underlying: "CN.SHFE.au2608" }),
      pos({ symbol: "o3", instrument: "option" }),
      pos({ symbol: "CN.DCE.m2609" }),
    ];
    expect(barSymbols(list)).toEqual(["CN.DCE.m2609", "CN.SHFE.au2608"]);
  });
});

describe("near stop", () => {
  it.each([
    [100, 98.9, true],
    [100, 98.8, false],
    [100, 0, false],
    [null, 99, false],
  ])("current %s stop %s → %s", (cur, stop, want) => expect(isNearStop(cur, stop)).toBe(want));
});

const closes = (values: number[]) => values.map((close) => ({ close }));

describe("averages and crosses", () => {
  it("starts the average at the nth bar", () => {
    expect(movingAverage(closes([1, 2, 3, 4]), 3)).toEqual([null, null, 2, 3]);
  });

  it("counts bars since the last cross, skipping missing values", () => {
    const ma5 = [null, 1, 1, 3, 3, 3, 3];
    const ma20 = [null, 2, 2, 2, 2, 2, 2];
    expect(crossState(ma5, ma20)).toEqual({ dir: "up", ago: 3, bull: true, a: 3, b: 2 });
  });

  it("reports a down cross", () => {
    expect(crossState([3, 1], [2, 2])).toMatchObject({ dir: "down", ago: 0, bull: false });
  });

  it("has no bull without both averages", () => {
    expect(crossState([1, null], [1, 2])).toMatchObject({ dir: null, bull: null });
  });
});

describe("sparklineRange", () => {
  it.each([
    [[], [], { lo: 0, hi: 1 }],
    [[{ high: 110, low: 90 }], [], { lo: 88.8, hi: 111.2 }],
    [[{ high: 100, low: 100 }], [], { lo: 99.9, hi: 100.1 }],
    [[{ high: 110, low: 90 }], [130, 0, null], { lo: 87.6, hi: 132.4 }],
    [[{ close: 90 }, { close: 110 }], [], { lo: 88.8, hi: 111.2 }],
  ])("%j with %j → %j", (bars, levels, want) => {
    const r = sparklineRange(
      bars.map((b) => ({ close: null, ...b })),
      levels,
    );
    expect(r.lo).toBeCloseTo(want.lo, 6);
    expect(r.hi).toBeCloseTo(want.hi, 6);
  });
});

describe("lineProgress", () => {
  it("centres a short position between its stop and target", () => {
    expect(lineProgress(100, 100, 110, 90)).toMatchObject({
      kind: "bar",
      currentPct: 50,
      toStop: 10,
      toTarget: 10,
    });
  });

  it.each([
    [null, 100, null, null, "none"],
    [null, 100, null, 120, "noEntry"],
    [100, 100, 100, null, "noEntry"],
  ])("entry %s current %s stop %s target %s → %s", (entry, cur, stop, target, kind) => {
    expect(lineProgress(entry, cur, stop, target).kind).toBe(kind);
  });

  it.each([
    ["a price far below both lines", 1e-300, 1, 2],
    ["lines 1e21 % away", 1e-3, 1e19, 2e19],
    ["lines whose distance overflows", 1e-10, 1.7e308, 1.6e308],
  ])("gives no distance for %s", (_name, cur, stop, target) => {
    expect(lineProgress(null, cur, stop, target)).toMatchObject({ toStop: null, toTarget: null });
  });
});

describe("card numbers", () => {
  it.each([
    [0, 2],
    [Number.NaN, 2],
    [5, 3],
    [10, 2],
    [100, 1],
    [1000, 0],
  ])("%s gets %s decimals", (v, d) => expect(cardPriceDigits(v)).toBe(d));

  it.each([
    [1234.5, undefined, "1,235"],
    [5.6789, undefined, "5.679"],
    [1234.5, 2, "1,234.50"],
  ])("writes %s with %s decimals as %s", (v, d, want) => expect(formatCardPrice(v, d)).toBe(want));

  it.each([
    [-2, "-2.0%"],
    [0, "+0.0%"],
    [12.34, "+12.3%"],
    [1e21, "--"],
    [-3e300, "--"],
  ])("writes a P&L percent of %s as %s", (v, want) => expect(formatCardPercent(v)).toBe(want));

  it("puts the highest close at the 100th percentile", () => {
    expect(percentile(closes([1, 3, 2, 4]))).toBe(100);
    expect(percentile(closes([4, 3, 2, 1]))).toBe(25);
    expect(percentile([])).toBeNull();
  });
});
