import type { Bar } from "../foundation/records";
import { intradayBars } from "./useChartData";

const bars = [60, 120, 180, 240].map((close_ts): Bar => ({
  close_ts,
  open: 1,
  high: 1,
  low: 1,
  close: 1,
  volume: 1,
  trading_day: "d",
}));
const point = (ts: number) => ({ ts, price: 1, avg: null });

it.each([
  ["no points", [], [60, 120, 180, 240]],
  ["one point", [point(120)], [60, 120, 180, 240]],
  ["two points bound the bars, both ends included", [point(120), point(180)], [120, 180]],
])("the intraday view with %s", (_name, points, want) => {
  expect(intradayBars(bars, points).map((b) => b.close_ts)).toEqual(want);
});
