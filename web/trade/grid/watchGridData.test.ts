import type { Bar } from "../../foundation/records";
import {
  barsToShow,
  dayChange,
  formatPriceAuto,
  loadSeen,
  saveSeen,
  seenSignalsKey,
  shortSymbol,
  toChartTime,
} from "./watchGridData";

it.each([
  ["CRYPTO.OKX.BTC-USDT.PERP", "BTC-USDT"],
  ["CRYPTO.OKX.ETH-USDT", "ETH-USDT"],
  ["CRYPTO", "CRYPTO"],
  ["US.OKX.XAAPL", "AAPL"],
  ["CN.SHFE.au2610", "au2610"],
])("shortSymbol(%s) = %s", (uid, want) => {
  expect(shortSymbol(uid)).toBe(want);
});

it.each([
  [0.5123, "0.5123"],
  [12.3, "12.30"],
  [578.4, "578.4"],
  [3108, "3108.0"],
  [1e21, "—"],
  [-3e300, "—"],
])("formatPriceAuto(%d) = %s", (price, want) => {
  expect(formatPriceAuto(price)).toBe(want);
});

it("shifts market-clock symbols only", () => {
  expect(toChartTime(0, "CN.SHFE.au2610")).toBe(28800);
  expect(toChartTime(0, "US.OKX.XAAPL")).toBe(0);
});

describe("seen signals", () => {
  beforeEach(() => localStorage.clear());

  it("the 501st key drops the oldest", () => {
    const seen = new Set(Array.from({ length: 501 }, (_, i) => `k${i}`));
    saveSeen(seen);
    const stored = JSON.parse(localStorage.getItem(seenSignalsKey)!) as string[];
    expect(stored).toHaveLength(500);
    expect(stored[0]).toBe("k1");
    expect(loadSeen().has("k500")).toBe(true);
  });

  it.each([["not json"], ['{"a":1}'], ['[1, "k"]']])("reads %s without failing", (text) => {
    localStorage.setItem(seenSignalsKey, text);
    expect([...loadSeen()].every((k) => typeof k === "string")).toBe(true);
  });
});

const bar = (trading_day: string, open: number, close: number): Bar => ({
  close_ts: 0,
  open,
  high: close,
  low: open,
  close,
  volume: 1,
  trading_day,
});

it("the intraday view keeps the latest day and measures the change from its first bar", () => {
  const bars = [
    bar("2026-10-14", 90, 95),
    bar("2026-10-15", 100, 101),
    bar("2026-10-15", 101, 102),
  ];
  expect(barsToShow(bars, true)).toHaveLength(2);
  expect(barsToShow(bars, false)).toHaveLength(3);
  expect(dayChange(bars)).toBeCloseTo(2);
  expect(dayChange([bar("", 1, 2)])).toBeNull();
  expect(dayChange([bar("d", 0, 2)])).toBeNull();
});

it.each([
  ["an open far below the close", 1e-300, 1],
  ["a change of 1e21 %", 1, 1e19],
  ["a close too far from the open to subtract", 1e-10, 1.7e308],
])("gives no day change for %s", (_name, open, close) => {
  expect(dayChange([bar("d", open, close)])).toBeNull();
});
