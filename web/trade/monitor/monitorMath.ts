import { formatNumber, printable } from "../../foundation/format";
import type { Position } from "../../foundation/records";

export const positionsPerPage = 12;
export const positionsPollMs = 15_000;
export const barsPollMs = 60_000;
export const barsLimit = 240;
export const vixLimit = 250;
export const nearStopPct = 1.2;

export function positionsGridLayout(n: number): { cols: number; rows: number; perPage: number } {
  if (n <= 0) return { cols: 3, rows: 2, perPage: positionsPerPage };
  if (n <= 3) return { cols: n, rows: 1, perPage: n };
  if (n <= 6) return { cols: 3, rows: 2, perPage: n };
  if (n <= 9) return { cols: 3, rows: 3, perPage: n };
  return { cols: 4, rows: 3, perPage: Math.min(n, positionsPerPage) };
}

export const pageCount = (n: number): number =>
  n <= positionsPerPage ? 1 : Math.max(1, Math.ceil(n / positionsPerPage));

export const clampPage = (page: number, pages: number): number =>
  Math.max(0, Math.min(pages - 1, page));

const positive = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v > 0;

export const isOption = (p: Position): boolean => p.instrument === "option";

/** Options chart their underlying, so two options on one future share its bars. */
export const barKey = (p: Position): string => (isOption(p) ? (p.underlying ?? "") : p.symbol);

export function barSymbols(positions: readonly Position[]): string[] {
  return [...new Set(positions.map(barKey).filter((k) => k !== ""))].sort();
}

export function isNearStop(current: unknown, stop: unknown): boolean {
  if (!positive(current) || !positive(stop)) return false;
  return (Math.abs(current - stop) / current) * 100 < nearStopPct;
}

/** The window's own count reads the underlying for every position. */
export const nearStop = (p: Position): boolean => isNearStop(p.mark_underlying, p.stop);

export function movingAverage(bars: readonly { close: number }[], n: number): (number | null)[] {
  let sum = 0;
  return bars.map((b, i) => {
    sum += b.close;
    if (i >= n) sum -= bars[i - n]!.close;
    return i >= n - 1 ? sum / n : null;
  });
}

export interface CrossState {
  dir: "up" | "down" | null;
  ago: number | null;
  bull: boolean | null;
  a: number | null;
  b: number | null;
}

export function crossState(
  ma5: readonly (number | null)[],
  ma20: readonly (number | null)[],
): CrossState {
  let dir: CrossState["dir"] = null;
  let ago: number | null = null;
  for (let i = 1; i < ma5.length; i++) {
    const a0 = ma5[i - 1];
    const a1 = ma5[i];
    const b0 = ma20[i - 1];
    const b1 = ma20[i];
    if (a0 == null || a1 == null || b0 == null || b1 == null) continue;
    if (a0 <= b0 && a1 > b1) {
      dir = "up";
      ago = 0;
    } else if (a0 >= b0 && a1 < b1) {
      dir = "down";
      ago = 0;
    } else if (ago !== null) {
      ago += 1;
    }
  }
  const a = ma5.at(-1) ?? null;
  const b = ma20.at(-1) ?? null;
  return { dir, ago, bull: a !== null && b !== null ? a > b : null, a, b };
}

/** A bar as the card draws it: some series (implied volatility) carry only `close`. */
export interface SparkBar {
  open?: number | null;
  high?: number | null;
  low?: number | null;
  close: number | null;
}

const finite = (v: number | null | undefined): v is number =>
  typeof v === "number" && Number.isFinite(v);

export type Candle = Required<{ [K in keyof SparkBar]: number }>;

/** The bar can be drawn as a candle: every price is there. */
export const isCandle = (b: SparkBar): b is Candle =>
  finite(b.open) && finite(b.high) && finite(b.low) && finite(b.close);

export function sparklineRange(
  bars: readonly SparkBar[],
  levels: readonly (number | null | undefined)[] = [],
): { lo: number; hi: number } {
  const values = bars.flatMap((b) => [b.high ?? b.close, b.low ?? b.close]).filter(finite);
  for (const l of levels) if (positive(l)) values.push(l);
  if (values.length === 0) return { lo: 0, hi: 1 };
  const min = Math.min(...values);
  const max = Math.max(...values);
  const span = max - min;
  const pad = span > 0 ? span * 0.06 : Math.max(max * 0.001, 0.01);
  return { lo: min - pad, hi: max + pad };
}

export function cardPriceDigits(v: number): number {
  if (!Number.isFinite(v) || v <= 0) return 2;
  if (v >= 1000) return 0;
  if (v >= 100) return 1;
  if (v >= 10) return 2;
  return 3;
}

export function formatCardPrice(v: number, digits?: number): string {
  return formatNumber(v, digits ?? cardPriceDigits(v));
}

/** A card's P&L percent: signed, one decimal. */
export function formatCardPercent(v: number): string {
  if (!printable(v)) return "--";
  return `${v >= 0 ? "+" : ""}${v.toFixed(1)}%`;
}

export interface Progress {
  kind: "none" | "noEntry" | "bar";
  entryPct?: number | null;
  currentPct?: number | null;
  toStop?: number | null;
  toTarget?: number | null;
}

export function lineProgress(
  entry: number | null | undefined,
  current: number | null | undefined,
  stop: number | null | undefined,
  target: number | null | undefined,
): Progress {
  const hasStop = positive(stop);
  const hasTarget = positive(target);
  if (!hasStop && !hasTarget) return { kind: "none" };
  const left = hasStop ? stop : (entry ?? 0);
  const right = hasTarget ? target : (entry ?? 0);
  if (!(left > 0) || !(right > 0) || left === right) return { kind: "noEntry" };
  const pos = (v: number) => Math.max(0, Math.min(100, ((v - left) / (right - left)) * 100));
  const cur = positive(current) ? current : null;
  // A price far below its line gives a distance that no figure can show: none at all.
  const distance = (line: number) => {
    if (cur === null) return null;
    const pct = (Math.abs(line - cur) / cur) * 100;
    return printable(pct) ? pct : null;
  };
  return {
    kind: "bar",
    entryPct: positive(entry) ? pos(entry) : null,
    currentPct: cur !== null ? pos(cur) : null,
    toStop: hasStop ? distance(stop) : null,
    toTarget: hasTarget ? distance(target) : null,
  };
}

/** Share of the series at or below its last close, as a whole percent. */
export function percentile(series: readonly { close: number }[]): number | null {
  const last = series.at(-1);
  if (!last) return null;
  const below = series.filter((b) => b.close <= last.close).length;
  return Math.round((100 * below) / series.length);
}
