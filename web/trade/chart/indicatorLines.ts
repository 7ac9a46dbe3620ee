import type {
  AutoscaleInfo,
  ISeriesApi,
  ISeriesPrimitive,
  SeriesType,
  Time,
} from "lightweight-charts";

import type { LogicalRange } from "./chartData";
import {
  createDrawingPrimitive,
  type DrawingPrimitive,
  type PaneSize,
  type Projection,
} from "./drawingPrimitive";

/**
 * One indicator line: a value per loaded bar, `null` where it has none. Bar `i` sits at logical
 * index `i`: the volume columns put every loaded bar on the time scale.
 */
export interface IndicatorLine {
  color: string;
  width: 1 | 2;
  values: readonly (number | null)[];
}

export interface IndicatorLinesData {
  lines: readonly IndicatorLine[];
  /** Loaded bars; values past the last bar are not drawn. */
  count: number;
}

interface LineShape {
  color: string;
  width: number;
  xs: number[];
  ys: number[];
  /** Half a bar's width, for a line with a single point in view. */
  halfBar: number;
}

const defaults: IndicatorLinesData = { lines: [], count: 0 };

/** Bars a logical range covers, clamped to the loaded ones; null when none are in it. */
function barsIn(range: LogicalRange, count: number): LogicalRange | null {
  const from = Math.max(0, Math.ceil(range.from));
  const to = Math.min(count - 1, Math.floor(range.to));
  return from > to ? null : { from, to };
}

/**
 * Only the bars in view, each line reaching one point past either edge, so it leaves the pane
 * the way a full series would; a bar without a value is bridged to the next one that has one.
 */
export function layoutIndicatorLines(data: IndicatorLinesData, p: Projection): LineShape[] {
  const range = p.visibleRange();
  if (!range) return [];
  const inView = barsIn({ from: Math.floor(range.from), to: Math.ceil(range.to) }, data.count);
  if (!inView) return [];
  const shapes: LineShape[] = [];
  for (const line of data.lines) {
    const { values } = line;
    const last = Math.min(values.length, data.count) - 1;
    let from = inView.from;
    let before = from - 1;
    while (before >= 0 && values[before] == null) before--;
    if (before >= 0) from = before;
    let to = Math.min(inView.to, last);
    let after = inView.to + 1;
    while (after <= last && values[after] == null) after++;
    if (after <= last) to = after;
    const xs: number[] = [];
    const ys: number[] = [];
    for (let i = from; i <= to; i++) {
      const v = values[i];
      if (v == null) continue;
      const x = p.xAt(i);
      const y = p.y(v);
      if (x === null || y === null) continue;
      xs.push(x);
      ys.push(y);
    }
    if (xs.length === 0) continue;
    const next = p.xAt(from + 1);
    const here = p.xAt(from);
    shapes.push({
      color: line.color,
      width: line.width,
      xs,
      ys,
      halfBar: next !== null && here !== null ? Math.abs(next - here) / 2 : 0,
    });
  }
  return shapes;
}

export function paintIndicatorLines(
  shapes: LineShape[],
  ctx: CanvasRenderingContext2D,
  _size: PaneSize,
): void {
  ctx.lineCap = "butt";
  ctx.lineJoin = "round";
  ctx.setLineDash([]);
  for (const s of shapes) {
    ctx.strokeStyle = s.color;
    ctx.lineWidth = s.width;
    ctx.beginPath();
    if (s.xs.length === 1) {
      ctx.moveTo(s.xs[0]! - s.halfBar, s.ys[0]!);
      ctx.lineTo(s.xs[0]! + s.halfBar, s.ys[0]!);
    } else {
      ctx.moveTo(s.xs[0]!, s.ys[0]!);
      for (let i = 1; i < s.xs.length; i++) ctx.lineTo(s.xs[i]!, s.ys[i]!);
    }
    ctx.stroke();
  }
}

/** The lines' lowest and highest values over the bars in a logical range. */
export function indicatorLinesRange(
  data: IndicatorLinesData,
  start: number,
  end: number,
): AutoscaleInfo | null {
  const bars = barsIn({ from: start, to: end }, data.count);
  if (!bars) return null;
  let min = Infinity;
  let max = -Infinity;
  for (const line of data.lines) {
    const to = Math.min(bars.to, line.values.length - 1);
    for (let i = bars.from; i <= to; i++) {
      const v = line.values[i];
      if (v == null) continue;
      if (v < min) min = v;
      if (v > max) max = v;
    }
  }
  return min <= max ? { priceRange: { minValue: min, maxValue: max } } : null;
}

export interface IndicatorLines {
  /** Draws the lines; attach it to a series added after `priceSeries`. */
  lines: DrawingPrimitive<IndicatorLinesData>;
  /** Widens the price scale over the lines in view; attach it to `priceSeries`. */
  scale: ISeriesPrimitive<Time>;
}

/**
 * Moving averages and MACD lines drawn for the bars in view only: as series they would copy and
 * convert every loaded value on each load, though only a screenful is ever drawn. The lines
 * are drawn from a series added after `priceSeries`, so they lie over it as series of their own
 * did, and under it while the pointer raises it.
 */
export function createIndicatorLines(priceSeries: ISeriesApi<SeriesType>): IndicatorLines {
  const lines = createDrawingPrimitive(
    defaults,
    layoutIndicatorLines,
    paintIndicatorLines,
    priceSeries,
  );
  return {
    lines,
    scale: { autoscaleInfo: (start, end) => indicatorLinesRange(lines.data(), start, end) },
  };
}
