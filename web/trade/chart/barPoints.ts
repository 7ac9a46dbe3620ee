import type { CandlestickData, HistogramData, Time, UTCTimestamp } from "lightweight-charts";

import type { Bar } from "../../foundation/records";
import { chartColors, colors } from "../../foundation/theme";
import { withAlpha } from "./chartMath";

const volumeUp = withAlpha(colors.up, chartColors.volAlpha);
const volumeDown = withAlpha(colors.down, chartColors.volAlpha);

export function candlePoint(bar: Bar, time: UTCTimestamp): CandlestickData<Time> {
  return { time, open: bar.open, high: bar.high, low: bar.low, close: bar.close };
}

/** A volume column takes the colour of its bar: rising or flat as up, falling as down. */
export function volumePoint(bar: Bar, time: UTCTimestamp): HistogramData<Time> {
  return { time, value: bar.volume, color: bar.close >= bar.open ? volumeUp : volumeDown };
}
