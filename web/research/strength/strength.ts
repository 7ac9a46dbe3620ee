import { printable } from "../../foundation/format";
import type { DailyBar, MacroAsset } from "../../foundation/replies";
import { isFiniteNumber, scaleOf } from "../market/marketFormat";

export type StrengthField = "chg1" | "chg5" | "chg20" | "chg60" | "chg120" | "ytd";
export type SortDirection = "desc" | "asc";

export const strengthPeriods: readonly { label: string; field: StrengthField }[] = [
  { label: "当日", field: "chg1" },
  { label: "1 周", field: "chg5" },
  { label: "1 月", field: "chg20" },
  { label: "3 月", field: "chg60" },
  { label: "半年", field: "chg120" },
  { label: "年初至今", field: "ytd" },
];

export const flowMatrixKeys = ["SPX", "CSI300", "HSI", "XAU", "COPPER", "WTI", "DXY"] as const;

/** Assets with a value first, by it; those without always last; ties keep board order. */
export function sortByStrength(
  assets: readonly MacroAsset[],
  field: StrengthField,
  direction: SortDirection,
): MacroAsset[] {
  const sign = direction === "desc" ? -1 : 1;
  return assets
    .map((asset, i) => ({ asset, i, v: asset[field] }))
    .sort((a, b) => {
      const av = isFiniteNumber(a.v);
      const bv = isFiniteNumber(b.v);
      if (av !== bv) return av ? -1 : 1;
      const diff = av && bv ? sign * ((a.v as number) - (b.v as number)) : 0;
      return diff || a.i - b.i;
    })
    .map((x) => x.asset);
}

export const columnScales = (assets: readonly MacroAsset[]): Record<StrengthField, number> =>
  Object.fromEntries(
    strengthPeriods.map((p) => [p.field, scaleOf(assets.map((a) => a[p.field]))]),
  ) as Record<StrengthField, number>;

export type MarketState = "普涨" | "普跌" | "分化";

export interface MatrixFigures {
  leader: MacroAsset | null;
  laggard: MacroAsset | null;
  positive: number;
  total: number;
  state: MarketState;
  /** Population standard deviation of the 20-day changes, in percentage points; null when the
   * changes are too large to measure or print it. */
  dispersion: number | null;
  /** Share of the three largest positive 20-day changes in all positive ones, or null. */
  concentration: number | null;
  partial: number;
}

export function matrixFigures(sorted: readonly MacroAsset[], field: StrengthField): MatrixFigures {
  const valued = sorted.filter((a) => isFiniteNumber(a[field]));
  const changes = sorted.map((a) => (isFiniteNumber(a.chg20) ? a.chg20 : 0));
  const total = sorted.length;
  const positive = changes.filter((c) => c > 0).length;
  const share = total > 0 ? positive / total : 0;
  const mean = total > 0 ? changes.reduce((s, c) => s + c, 0) / total : 0;
  const variance = total > 0 ? changes.reduce((s, c) => s + (c - mean) ** 2, 0) / total : 0;
  const gains = changes.filter((c) => c > 0).sort((a, b) => b - a);
  const gainSum = gains.reduce((s, c) => s + c, 0);
  const top = gains.slice(0, 3).reduce((s, c) => s + c, 0);
  // Changes near the largest numbers overflow the sums: no figure rather than NaN or Infinity, nor
  // one so large that it prints in exponent form.
  const measured = (v: number) => (printable(v) ? v : null);
  return {
    leader: valued[0] ?? null,
    laggard: valued[valued.length - 1] ?? null,
    positive,
    total,
    state: share > 0.7 ? "普涨" : share < 0.3 ? "普跌" : "分化",
    dispersion: measured(Math.sqrt(variance)),
    concentration: gainSum > 0 ? measured((top / gainSum) * 100) : null,
    partial: sorted.filter((a) => a.ytd_partial).length,
  };
}

export interface FlowPair {
  row: MacroAsset;
  col: MacroAsset;
  r: number;
  c: number;
  value: number;
}

export interface FlowGrid {
  members: MacroAsset[];
  /** cells[r][c]; null on the diagonal. */
  cells: (number | null)[][];
  scale: number;
  strongest: FlowPair | null;
  weakest: FlowPair | null;
  /** True when the weakest pair is the strongest one read the other way round. */
  weakestIsReverse: boolean;
  secondWeakest: FlowPair | null;
}

/** How much the row asset gained on the column asset over 20 days, in per cent. */
export const relativeChange = (row: number | null, col: number | null): number =>
  ((1 + (row ?? 0) / 100) / (1 + (col ?? 0) / 100) - 1) * 100;

export function flowGrid(assets: readonly MacroAsset[]): FlowGrid {
  const members = flowMatrixKeys
    .map((key) => assets.find((a) => a.key === key))
    .filter((a): a is MacroAsset => a !== undefined);
  const chg = (a: MacroAsset) => (isFiniteNumber(a.chg20) ? a.chg20 : null);
  const cells = members.map((row, r) =>
    members.map((col, c) => (r === c ? null : relativeChange(chg(row), chg(col)))),
  );
  const pairs: FlowPair[] = [];
  cells.forEach((line, r) =>
    line.forEach((value, c) => {
      if (value !== null) pairs.push({ row: members[r]!, col: members[c]!, r, c, value });
    }),
  );
  // Array.prototype.sort is stable, so equal values keep row-then-column order.
  pairs.sort((a, b) => b.value - a.value);
  const strongest = pairs[0] ?? null;
  const weakest = pairs[pairs.length - 1] ?? null;
  const isReverse = (p: FlowPair) =>
    strongest !== null && p.r === strongest.c && p.c === strongest.r;
  const weakestIsReverse = weakest !== null && isReverse(weakest);
  let secondWeakest: FlowPair | null = null;
  if (weakestIsReverse) {
    for (let i = pairs.length - 2; i >= 0; i--) {
      if (!isReverse(pairs[i]!)) {
        secondWeakest = pairs[i]!;
        break;
      }
    }
  }
  return {
    members,
    cells,
    scale: scaleOf(pairs.map((p) => p.value)),
    strongest,
    weakest,
    weakestIsReverse,
    secondWeakest,
  };
}

/**
 * Closes of the last `count` bars, each divided by the first of them, times 100; a bar without
 * a close stays a gap.
 */
export function rebase(bars: readonly DailyBar[], count = 120): (number | null)[] {
  const last = bars.slice(-count);
  const first = last[0]?.c;
  const base = isFiniteNumber(first) && first !== 0 ? first : 1;
  return last.map((b) => (isFiniteNumber(b.c) ? (b.c / base) * 100 : null));
}

/** The asset to compare with: the chosen peer, else the first other one, else itself. */
export function comparisonAsset(
  current: MacroAsset,
  peers: readonly MacroAsset[],
  chosen: string | null,
): MacroAsset {
  const picked = peers.find((p) => p.key === chosen && p.key !== current.key);
  return picked ?? peers.find((p) => p.key !== current.key) ?? current;
}
