import type {
  CandlestickData,
  HistogramData,
  Time,
  UTCTimestamp,
  WhitespaceData,
} from "lightweight-charts";

import type { Bar } from "../../foundation/records";
import { chartColors, colors } from "../../foundation/theme";
import { withAlpha } from "./chartMath";

const volumeUp = withAlpha(colors.up, chartColors.volAlpha);
const volumeDown = withAlpha(colors.down, chartColors.volAlpha);

export function candlePoint(bar: Bar, time: UTCTimestamp): CandlestickData<Time> {
  return { time, open: bar.open, high: bar.high, low: bar.low, close: bar.close };
}

/**
 * A volume column takes the colour of its bar: rising or flat as up, falling as down. A bar whose
 * volume is unknown leaves a gap.
 */
export function volumePoint(
  bar: Bar,
  time: UTCTimestamp,
): HistogramData<Time> | WhitespaceData<Time> {
  if (bar.volume === null) return { time };
  return { time, value: bar.volume, color: bar.close >= bar.open ? volumeUp : volumeDown };
}
