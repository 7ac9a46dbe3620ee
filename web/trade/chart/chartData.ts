import type { Bar } from "../../foundation/records";
import type { FillMarker, SignalMarker, TradeSpan } from "../../foundation/replies";

/** With fewer loaded bars no markers, boxes, fills, trades or selection lines are drawn. */
export const minBarsForMarkers = 20;
export const priceScaleReserve = 72;

const spacing: Readonly<Record<string, number>> = {
  "1m": 5.5,
  "5m": 5.5,
  "15m": 5.5,
  分时: 5.5,
  "1h": 7,
  "1d": 9,
  "1w": 11,
  "1M": 12,
};

/** Assumed pixels per bar when the first visible range of a chart is chosen. */
export const barSpacingByTimeframe = (timeframe: string): number => spacing[timeframe] ?? 5.5;

export interface LogicalRange {
  from: number;
  to: number;
}

/** The last bars that fit the element, as a logical range. */
export function firstVisibleRange(
  barCount: number,
  elementWidth: number | undefined,
  timeframe: string,
): LogicalRange {
  const width = Math.max(240, (elementWidth || 950) - priceScaleReserve);
  const count = Math.max(40, Math.round(width / barSpacingByTimeframe(timeframe)));
  return { from: barCount <= count ? -0.5 : barCount - count, to: barCount - 1 };
}

/** Close times of the loaded bars mapped to their index. */
export function barIndexByClose(bars: readonly Bar[]): Map<number, number> {
  const index = new Map<number, number>();
  bars.forEach((b, i) => index.set(b.close_ts, i));
  return index;
}

export function onLoadedBars<T extends { bucket_ts: number }>(
  items: readonly T[],
  index: ReadonlyMap<number, number>,
): T[] {
  return index.size === 0 ? [] : items.filter((m) => index.has(m.bucket_ts));
}

export function countInView(
  loaded: readonly SignalMarker[],
  index: ReadonlyMap<number, number>,
  range: LogicalRange | null,
): number {
  if (!range) return loaded.length;
  let n = 0;
  for (const m of loaded) {
    const i = index.get(m.bucket_ts);
    if (i !== undefined && i >= range.from - 1 && i <= range.to + 1) n++;
  }
  return n;
}

/**
 * The marker drawn on the clicked bar: only markers whose `bucket_ts` is that bar's close time
 * count, so a marker outside the loaded bars is never picked through the first or last bar.
 */
export function markerOnBar(
  markers: readonly SignalMarker[],
  bar: Bar | undefined,
): SignalMarker | undefined {
  if (!bar) return undefined;
  let found: SignalMarker | undefined;
  for (const m of markers) if (m.bucket_ts === bar.close_ts) found = m;
  return found;
}

/** The three newest set-up boxes of the loaded markers, oldest first. */
export function latestSignalBoxes(loaded: readonly SignalMarker[]) {
  return loaded
    .filter((m) => m.box)
    .sort((a, b) => a.box!.to_ts - b.box!.to_ts)
    .slice(-3)
    .map((m) => ({
      high: m.box!.high,
      low: m.box!.low,
      fromTs: m.box!.from_ts,
      toTs: m.box!.to_ts,
    }));
}

export interface SelectionTarget {
  marker: SignalMarker;
  price: number;
}

/** The loaded marker carrying the selected key (itself or as a folded member). */
export function findSelection(
  loaded: readonly SignalMarker[],
  selected: string | null | undefined,
): SelectionTarget | undefined {
  if (!selected) return undefined;
  for (const marker of loaded) {
    if (marker.dedup_key === selected) return { marker, price: marker.trigger_price };
    const member = marker.members?.find((m) => m.dedup_key === selected);
    if (member) return { marker, price: member.trigger_price };
  }
  return undefined;
}

export interface StatusInput {
  total: number;
  barCount: number;
  inView: number;
  loadedMarkers: number;
  allMarkers: readonly SignalMarker[];
  /** Close time of the first loaded bar; null without bars. */
  firstBarClose: number | null;
  loadedFills: readonly FillMarker[];
  trades: readonly TradeSpan[];
  dropped: readonly unknown[];
}

/** Markers before the first loaded bar: loading earlier history would bring them in. */
function olderThanLoaded(s: StatusInput): number {
  const first = s.firstBarClose;
  if (first === null) return s.allMarkers.length - s.loadedMarkers;
  return s.allMarkers.filter((m) => m.bucket_ts < first).length;
}

export function chartStatusLine(s: StatusInput): string {
  const parts: string[] = [];
  if (s.total > s.barCount) parts.push(`库里共 ${s.total} 根`);
  if (s.barCount > 0 && s.barCount < minBarsForMarkers) {
    parts.push(`仅 ${s.barCount} 根，不足 ${minBarsForMarkers} 根暂不画标注`);
  } else {
    let text = `标注 图上 ${s.inView} · 已加载 ${s.loadedMarkers} · 库里 ${s.allMarkers.length} 条`;
    const outside = s.loadedMarkers - s.inView;
    const older = olderThanLoaded(s);
    if (outside > 0) text += `，其中 ${outside} 条在视野外`;
    if (older > 0) text += `，库里另 ${older} 条在更早的未加载区间`;
    parts.push(text);
  }
  if (s.loadedFills.length > 0) {
    const open = s.trades.filter((t) => t.open).length;
    const closed = s.trades.length - open;
    parts.push(`交易 ${s.trades.length} 笔（离场 ${closed}${open > 0 ? `，持仓中 ${open}` : ""}）`);
  }
  const folded = s.allMarkers.reduce((sum, m) => sum + (m.count ?? 1) - 1, 0);
  if (folded > 0) parts.push(`${folded} 条已折叠进 ×N 标记`);
  // A marker inside the loaded span that matches no bar can't be placed in this timeframe: more
  // history would not bring it onto the chart.
  const unplaced = s.dropped.length + s.allMarkers.length - s.loadedMarkers - olderThanLoaded(s);
  if (unplaced > 0) parts.push(`⚠ ${unplaced} 条落不到本周期序列`);
  parts.push("选一条信号看它的触发价");
  return parts.join("　·　");
}

/**
 * The chart's series need strictly increasing times: points are sorted and, of several points
 * on one time, the later one in the input is kept.
 */
export function collapseTimes<P extends { time: number }>(points: readonly P[]): P[] {
  let sorted = true;
  for (let i = 1; i < points.length; i++) {
    if (points[i]!.time <= points[i - 1]!.time) {
      sorted = false;
      break;
    }
  }
  if (sorted) return points as P[];
  const byTime = new Map<number, P>();
  for (const p of points) {
    byTime.delete(p.time);
    byTime.set(p.time, p);
  }
  return [...byTime.values()].sort((a, b) => a.time - b.time);
}
