import {
  axisOffsetHours,
  axisOrigin,
  dayKey,
  emptyTimeAxis,
  formatBarTime,
  makeTimeAxis,
} from "./timeAxis";

const utc = (y: number, mo: number, d: number, h: number, mi: number) =>
  Date.UTC(y, mo - 1, d, h, mi) / 1000;
// 09:01, 09:02 and 13:31 at UTC+8 on 10-15, then 21:01 at UTC+8 on 10-16.
const bars = [
  { close_ts: utc(2026, 10, 15, 1, 1) },
  { close_ts: utc(2026, 10, 15, 1, 2) },
  { close_ts: utc(2026, 10, 15, 5, 31) },
  { close_ts: utc(2026, 10, 16, 13, 1) },
];
const axis = makeTimeAxis(bars, { offsetHours: 8, timeframe: "1m" });
const [b0, b1, b2, b3] = bars as [
  (typeof bars)[0],
  (typeof bars)[0],
  (typeof bars)[0],
  (typeof bars)[0],
];

describe("toAxis", () => {
  it.each([
    ["before the first close", b0.close_ts - 3600, axisOrigin],
    ["the first close", b0.close_ts, axisOrigin],
    ["one second before the second close", b1.close_ts - 1, axisOrigin],
    ["the second close", b1.close_ts, axisOrigin + 60],
    ["inside the midday pause", b1.close_ts + 3600, axisOrigin + 60],
    ["the third close", b2.close_ts, axisOrigin + 120],
    ["after the last close", b3.close_ts + 86400, axisOrigin + 180],
  ])("%s", (_name, ts, want) => {
    expect(axis.toAxis(ts)).toBe(want);
  });
});

describe("barAt", () => {
  it.each([
    ["one step before bar 0", axisOrigin - 60, undefined],
    ["bar 0", axisOrigin, b0],
    ["29 s rounds down", axisOrigin + 29, b0],
    ["31 s rounds up", axisOrigin + 31, b1],
    ["the last bar", axisOrigin + 180, b3],
    ["one past the last bar", axisOrigin + 60 * bars.length, undefined],
  ])("%s", (_name, t, want) => {
    expect(axis.barAt(t)).toBe(want);
  });
});

describe("day keys", () => {
  const lateUtc = utc(2026, 10, 15, 16, 30); // 00:30 on 10-16 at UTC+8
  it.each([
    [8, dayKey(utc(2026, 10, 16, 0, 0), 0)],
    [0, dayKey(utc(2026, 10, 15, 0, 0), 0)],
  ])("16:30 UTC at offset %i", (offset, want) => {
    expect(dayKey(lateUtc, offset)).toBe(want);
  });

  it("breaks the day only where the market clock crosses midnight", () => {
    const pair = [{ close_ts: utc(2026, 10, 15, 15, 59) }, { close_ts: lateUtc }];
    expect(makeTimeAxis(pair, { offsetHours: 8, timeframe: "5m" }).dayBreaks).toEqual([
      { axisT: axisOrigin + 60, label: "10-16" },
    ]);
    expect(makeTimeAxis(pair, { offsetHours: 0, timeframe: "5m" }).dayBreaks).toEqual([]);
  });
});

describe("labels", () => {
  it("shows the day on the first bar of each day and the clock elsewhere", () => {
    expect(bars.map((b) => axis.tickLabel(b))).toEqual(["10-15", "09:02", "13:31", "10-16"]);
    expect(axis.fullLabel(b2)).toBe("10-15 13:31");
    expect(axis.dayBreaks).toEqual([{ axisT: axisOrigin + 180, label: "10-16" }]);
  });

  it("gives a bar that is not one of the axis's own its clock label", () => {
    expect(axis.tickLabel({ close_ts: b0.close_ts })).toBe("09:01");
  });

  it.each(["1d", "1w", "1M"])("labels every %s tick with its day and has no day breaks", (tf) => {
    const daily = makeTimeAxis(bars, { offsetHours: 8, timeframe: tf });
    expect(bars.map((b) => daily.tickLabel(b))).toEqual(["10-15", "10-15", "10-15", "10-16"]);
    expect(daily.fullLabel(b2)).toBe("10-15");
    expect(daily.dayBreaks).toEqual([]);
  });

  it("formats the legend's bar time in the symbol's clock", () => {
    expect(formatBarTime(b0.close_ts, "CN.SHFE.au2610")).toBe("10-15 09:01");
    expect(formatBarTime(b0.close_ts, "CRYPTO.OKX.BTC-USDT.PERP")).toBe("10-15 01:01");
    expect(axisOffsetHours("US.OKX.XAAPL")).toBe(0);
  });
});

it("an empty bar list gives the empty axis", () => {
  const empty = makeTimeAxis([], { offsetHours: 8, timeframe: "1m" });
  expect(empty).toBe(emptyTimeAxis);
  expect(empty.toAxis(123)).toBe(axisOrigin);
  expect(empty.barAt(axisOrigin)).toBeUndefined();
  expect(empty.dayBreaks).toEqual([]);
});
