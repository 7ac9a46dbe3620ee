import { printable } from "../../foundation/format";
import type { PendingLine, Position } from "../../foundation/records";
import { targetsOf } from "./positionLines";

// Plain decimals only: Number() would also take "1e3", "0x10" or "Infinity" for a price.
const decimalText = /^(?:\d+\.?\d*|\.\d+)$/;

/** A typed price: a decimal number above 0, else none. */
export function parsePrice(text: string): number | null {
  const t = text.trim();
  if (!decimalText.test(t)) return null;
  const v = Number(t);
  return Number.isFinite(v) && v > 0 ? v : null;
}

/**
 * Text that is neither empty nor a price. Only an empty field removes a line; anything else the
 * user typed is a typo to correct, never a request to delete the line.
 */
export const isBadPrice = (text: string): boolean =>
  text.trim() !== "" && parsePrice(text) === null;

export const badPriceText = "不是有效价格";

/** The underlying's price at entry; every line percentage is measured from it. */
export function lineBasePrice(p: Position): number | null {
  if (typeof p.entry_underlying === "number" && p.entry_underlying > 0) return p.entry_underlying;
  if (typeof p.mark_underlying === "number" && p.mark_underlying > 0) return p.mark_underlying;
  return null;
}

/** Per cent from `base` to `price`; none without a base, or where it would not print as a figure. */
export function pctFrom(price: number, base: number | null | undefined): number | null {
  if (typeof base !== "number" || !(base > 0)) return null;
  const pct = ((price - base) / base) * 100;
  return printable(pct) ? pct : null;
}

export const signedPct = (v: number): string => `${v >= 0 ? "+" : ""}${v.toFixed(2)}%`;

export interface TargetRow {
  price: string;
  ratio: number;
}

export interface LinesDraft {
  stop: string;
  rows: TargetRow[];
}

export function draftOf(p: Position): LinesDraft {
  return {
    stop: typeof p.stop === "number" ? String(p.stop) : "",
    rows: targetsOf(p).map((t) => ({ price: String(t.price), ratio: t.ratio ?? 1 })),
  };
}

export interface LinesRequest {
  stop: number | null;
  targets: { price: number; ratio: number }[];
}

export const draftValid = (draft: LinesDraft): boolean =>
  !isBadPrice(draft.stop) && !draft.rows.some((r) => isBadPrice(r.price));

function typedTargets(draft: LinesDraft): { price: number; ratio: number }[] {
  const targets: { price: number; ratio: number }[] = [];
  for (const row of draft.rows) {
    const price = parsePrice(row.price);
    if (price !== null) targets.push({ price, ratio: row.ratio });
  }
  return targets;
}

/**
 * The body that stores the draft, or null while a field holds text that is not a price. Empty
 * target rows are left out: an empty row is not a line.
 */
export function requestOf(draft: LinesDraft): LinesRequest | null {
  if (!draftValid(draft)) return null;
  return { stop: parsePrice(draft.stop), targets: typedTargets(draft) };
}

export function draftChanged(draft: LinesDraft, p: Position): boolean {
  const stored = typeof p.stop === "number" ? String(p.stop) : "";
  if (draft.stop.trim() !== stored) return true;
  const typed = typedTargets(draft);
  const held = targetsOf(p).map((t) => ({ price: t.price, ratio: t.ratio ?? 1 }));
  if (typed.length !== held.length) return true;
  return typed.some((t, i) => t.price !== held[i]!.price || t.ratio !== held[i]!.ratio);
}

export const ratioChoices = [
  { label: "1/3", value: 1 / 3 },
  { label: "1/2", value: 1 / 2 },
  { label: "2/3", value: 2 / 3 },
  { label: "全平", value: 1 },
] as const;

export const ratioSelected = (choice: number, ratio: number) => Math.abs(choice - ratio) < 0.005;

/** The engine's waiting lines by contract code, the first one listed for each. */
export function pendingByCode(
  pending: readonly PendingLine[] | undefined,
): Map<string, PendingLine> {
  const byCode = new Map<string, PendingLine>();
  for (const w of pending ?? []) if (!byCode.has(w.code)) byCode.set(w.code, w);
  return byCode;
}

export const pendingFor = (
  p: Position,
  byCode: ReadonlyMap<string, PendingLine>,
): PendingLine | undefined => byCode.get(p.code || p.symbol);

export interface LineGuard {
  confirm_bars: number;
  buffer_pct: number;
}

export function guardText(guard: Partial<LineGuard> | undefined): string {
  const bars = guard?.confirm_bars ?? 1;
  const buffer = guard?.buffer_pct ?? 0.0005;
  const rule = bars <= 1 ? "一根 1m bar 收盘站在线外才执行" : `连续 ${bars} 根收盘都站在线外才执行`;
  const percent = buffer * 100;
  return `${rule}（穿透 ≥ ${printable(percent) ? `${percent.toFixed(2)}%` : "--"}）。`;
}
