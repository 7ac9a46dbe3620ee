import type { DailyBar } from "../../foundation/replies";
import { axisWidthFor } from "../market/axisWidth";
import { isFiniteNumber, marketFormatNumber } from "../market/marketFormat";

export type MaList = readonly (number | null)[];
export type MaKey = "ma5" | "ma10" | "ma20";

export const klineMaSeries: readonly { key: MaKey; color: string; label: string }[] = [
  { key: "ma5", color: "#E6C07B", label: "MA5" },
  { key: "ma10", color: "#7FA3FF", label: "MA10" },
  { key: "ma20", color: "#B79BFF", label: "MA20" },
];

export const defaultVisibleBars = 120;
export const minVisibleBars = 20;

export const margin = { left: 4, top: 8, bottom: 20, axis: 56 } as const;

export interface MaLine {
  key: MaKey;
  color: string;
  points: string;
}

export interface DateLabel {
  x: number;
  text: string;
  anchor: "start" | "middle" | "end";
}

/** A bar with all four prices: the only kind that is drawn. */
export interface Candle {
  /** Position among the visible bars, so a bar without prices keeps its slot. */
  i: number;
  o: number;
  h: number;
  l: number;
  c: number;
}

export interface KlineLayout {
  bars: readonly DailyBar[];
  candles: Candle[];
  /** Close of the last drawn candle. */
  lastClose: number | null;
  /** Width of the price axis on the right. */
  axis: number;
  plotWidth: number;
  plotHeight: number;
  slot: number;
  bodyWidth: number;
  axisMin: number;
  axisMax: number;
  x: (i: number) => number;
  y: (v: number) => number;
  grid: number[];
  lines: MaLine[];
  dates: DateLabel[];
}

/**
 * Where everything of the chart goes at this size; the bars must not be empty. Prices print
 * with `digits` decimals, and the axis widens when they would not fit.
 */
export function klineLayout(
  allBars: readonly DailyBar[],
  mas: Partial<Record<MaKey, MaList | undefined>>,
  visible: number,
  width: number,
  height: number,
  digits = 2,
): KlineLayout {
  const n = Math.max(1, Math.min(visible, allBars.length));
  const bars = allBars.slice(-n);
  const cut = klineMaSeries.map((s) => ({ ...s, values: (mas[s.key] ?? []).slice(-n) }));

  const plotHeight = Math.max(10, height - margin.top - margin.bottom);

  // A bar missing any price is not drawn and does not stretch the axis (a null read as 0
  // would squash every real candle).
  const candles: Candle[] = [];
  bars.forEach(({ o, h, l, c }, i) => {
    if (isFiniteNumber(o) && isFiniteNumber(h) && isFiniteNumber(l) && isFiniteNumber(c)) {
      candles.push({ i, o, h, l, c });
    }
  });
  let low = Infinity;
  let high = -Infinity;
  for (const b of candles) {
    low = Math.min(low, b.l);
    high = Math.max(high, b.h);
  }
  // Every average value widens the axis, even of a series too short to be drawn.
  for (const s of cut) {
    for (const v of s.values) {
      if (!isFiniteNumber(v)) continue;
      low = Math.min(low, v);
      high = Math.max(high, v);
    }
  }
  if (low > high) low = high = 0;
  let pad = (high - low) * 0.06;
  if (pad === 0) pad = Math.abs(high) * 0.01;
  if (pad === 0) pad = 1;
  const axisMin = low - pad;
  const axisMax = high + pad;
  const span = axisMax - axisMin || 1;
  const grid = [0, 0.25, 0.5, 0.75, 1].map((f) => axisMin + f * (axisMax - axisMin));
  const lastClose = candles[candles.length - 1]?.c ?? null;
  const axis = axisWidthFor(
    [...grid, ...(lastClose === null ? [] : [lastClose])].map((v) => marketFormatNumber(v, digits)),
    margin.axis,
  );
  const plotWidth = Math.max(10, width - margin.left - axis);
  const slot = plotWidth / n;

  const x = (i: number) => margin.left + (i + 0.5) * slot;
  const y = (v: number) => margin.top + plotHeight - ((v - axisMin) / span) * plotHeight;

  const lines: MaLine[] = [];
  for (const s of cut) {
    if (s.values.length !== n || !s.values.some(isFiniteNumber)) continue;
    const points: string[] = [];
    s.values.forEach((v, i) => {
      if (isFiniteNumber(v)) points.push(`${x(i).toFixed(1)},${y(v).toFixed(1)}`);
    });
    lines.push({ key: s.key, color: s.color, points: points.join(" ") });
  }

  const firstYear = bars[0]?.d.slice(0, 4) ?? "";
  const positions = [0, Math.floor(0.34 * n), Math.floor(0.67 * n), n - 1];
  const dates = positions.map((pos, k): DateLabel => {
    const d = bars[pos]?.d ?? "";
    const long = k === 0 || d.slice(0, 4) !== firstYear;
    return {
      x: x(pos),
      text: long ? d.slice(2) : d.slice(5),
      anchor: k === 0 ? "start" : k === 3 ? "end" : "middle",
    };
  });

  return {
    bars,
    candles,
    lastClose,
    axis,
    plotWidth,
    plotHeight,
    slot,
    bodyWidth: Math.min(8, Math.max(1, slot * 0.62)),
    axisMin,
    axisMax,
    x,
    y,
    grid,
    lines,
    dates,
  };
}

/** The visible count after one wheel turn: towards the user shows more bars. */
export function zoomedVisible(visible: number, barCount: number, deltaY: number): number {
  const m = Math.min(visible, barCount);
  const next = Math.round(m * (deltaY > 0 ? 1.18 : 0.85));
  return Math.max(minVisibleBars, Math.min(barCount, next));
}

export function hoveredBar(pointerX: number, slot: number, n: number): number {
  const i = Math.round((pointerX - margin.left) / slot - 0.5);
  return Math.max(0, Math.min(n - 1, i));
}

/** The price box follows the pointer but never runs past the chart's right edge. */
export const priceBoxLeft = (pointerX: number, width: number): number =>
  Math.min(pointerX + 12, Math.max(0, width - 168));
