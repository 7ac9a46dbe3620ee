import type { DrawnLine } from "./positionLines";

/**
 * Up to this many lines near the window are drawn as the chart's own price lines, each with its
 * title and axis label. Past it the lines are stroked without labels: every price line costs the
 * chart work on every paint, and thousands of labels stacked along the axis say nothing anyway.
 */
export const labelledLineLimit = 120;

/** A span of prices, `low` ≤ `high`. */
export interface PriceBand {
  low: number;
  high: number;
}

/** The drawn lines ordered by price, for finding those in a band without visiting the rest. */
export interface LinesByPrice {
  prices: Float64Array;
  /** For each price in order, the index of its line among the drawn lines. */
  order: Int32Array;
}

export function linesByPrice(drawn: readonly DrawnLine[]): LinesByPrice {
  const order = Int32Array.from(drawn.keys()).sort(
    (a, b) => drawn[a]!.line.price - drawn[b]!.line.price,
  );
  const prices = Float64Array.from(order, (i) => drawn[i]!.line.price);
  return { prices, order };
}

/** The first position whose price is at least `price`. */
function firstFrom(prices: Float64Array, price: number): number {
  let lo = 0;
  let hi = prices.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (prices[mid]! < price) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

const nextAbove = (price: number) => price + Math.max(Math.abs(price) * 1e-12, 1e-12);

/** The lines in the band (edges included), in their drawing order. */
export function linesInBand(
  drawn: readonly DrawnLine[],
  sorted: LinesByPrice,
  band: PriceBand,
): DrawnLine[] {
  const from = firstFrom(sorted.prices, band.low);
  const to = firstFrom(sorted.prices, nextAbove(band.high));
  return Array.from(sorted.order.slice(from, to).sort(), (i) => drawn[i]!);
}

/** The window widened by half its height at each end, so that a small pan needs no new lines. */
export function bandAround(view: PriceBand): PriceBand {
  const half = (view.high - view.low) / 2;
  return { low: view.low - half, high: view.high + half };
}

/**
 * Whether the lines drawn for `held` (null: for every price) no longer serve the window `view`:
 * part of the window lies outside, or the lines are unlabelled and the window has since narrowed
 * so far that they may fit the limit again.
 */
export function bandOutdated(held: PriceBand | null, labelled: boolean, view: PriceBand): boolean {
  if (held === null) return !labelled;
  if (view.low < held.low || view.high > held.high) return true;
  return !labelled && held.high - held.low > 4 * (view.high - view.low);
}
