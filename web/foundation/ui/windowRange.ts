/**
 * Where each row of a windowed list starts: `starts[i]` is the top of row i from the top of the
 * first, `starts[count]` the end of the last. A row's size is its stride: its own height and the
 * space up to the next row.
 */
export function rowStarts(count: number, sizeOf: (index: number) => number): Float64Array {
  const starts = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) starts[i + 1] = starts[i]! + sizeOf(i);
  return starts;
}

/** The first row that ends below `y`; `count` when none does. */
function rowEndingBelow(starts: Float64Array, y: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (starts[mid + 1]! > y) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

export interface RowRange {
  /** The first row to render. */
  start: number;
  /** One past the last row to render. */
  end: number;
}

/**
 * The rows that meet the band from `top` to `bottom` (list coordinates), the band first widened by
 * `overscan` at each end.
 */
export function visibleRows(
  starts: Float64Array,
  top: number,
  bottom: number,
  overscan: number,
): RowRange {
  const count = starts.length - 1;
  const from = Math.max(0, top - overscan);
  const to = bottom + overscan;
  if (count === 0 || to <= from || to <= 0 || from >= starts[count]!) return { start: 0, end: 0 };
  const start = rowEndingBelow(starts, from);
  // The row reaching across the band's lower edge is partly inside it.
  let end = rowEndingBelow(starts, to);
  if (end < count && starts[end]! < to) end++;
  return { start, end };
}

export type RowAlign = "start" | "center" | "end" | "nearest";

/**
 * The scroll offset (list coordinates) that shows row `index` in a window `viewHeight` tall, now
 * scrolled to `current`. "nearest" keeps the offset when the row is already fully in view. The
 * scroller clamps what lies past either end.
 */
export function offsetForRow(
  starts: Float64Array,
  index: number,
  viewHeight: number,
  current: number,
  align: RowAlign,
): number {
  const count = starts.length - 1;
  if (count === 0) return current;
  const i = Math.min(Math.max(0, index), count - 1);
  const top = starts[i]!;
  const bottom = starts[i + 1]!;
  if (align === "start") return top;
  if (align === "end") return bottom - viewHeight;
  if (align === "center") return (top + bottom) / 2 - viewHeight / 2;
  if (top < current) return top;
  if (bottom > current + viewHeight) return Math.min(top, bottom - viewHeight);
  return current;
}

/**
 * The runs of rows to render: the window's rows and, wherever they lie, the rows kept mounted
 * outside it, merged where they touch. Always at least one run, so an empty list still has its
 * spacers.
 */
export function rowRuns(window: RowRange, kept: Iterable<number>, count: number): RowRange[] {
  const singles = [...kept]
    .filter((i) => i >= 0 && i < count && (i < window.start || i >= window.end))
    .sort((a, b) => a - b);
  const runs: RowRange[] = [];
  const add = (run: RowRange) => {
    const last = runs.at(-1);
    if (last && run.start <= last.end) last.end = Math.max(last.end, run.end);
    else runs.push({ ...run });
  };
  let placed = window.start === window.end;
  for (const i of singles) {
    if (!placed && window.start <= i) {
      add(window);
      placed = true;
    }
    add({ start: i, end: i + 1 });
  }
  if (!placed) add(window);
  return runs.length > 0 ? runs : [{ start: window.start, end: window.start }];
}
