import { printable } from "../../foundation/format";
import type { SpreadBoard, SpreadDef, SpreadStats } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import {
  formatUnitChange,
  marketFormatNumber,
  numberOrNull,
  priceDigits,
} from "../market/marketFormat";

export interface CatalogEntry {
  key: string;
  name: string;
  group: string;
}

export type SpreadKind = SpreadDef["kind"];

export const kindLabel = (kind: SpreadKind): string => (kind === "spread" ? "差价" : "比值");
export const kindSign = (kind: SpreadKind): string => (kind === "spread" ? "−" : "÷");

export const maxNameLength = 20;

/** A pair needs two different ends. */
export const canAddPair = (a: string, b: string): boolean => a !== "" && b !== "" && a !== b;

export function newPairId(a: string, b: string, defs: readonly SpreadDef[]): string {
  const taken = new Set(defs.map((d) => d.id));
  const base = `${a}_${b}`.toLowerCase();
  let id = base;
  for (let k = 2; taken.has(id); k++) id = `${a}_${b}_${k}`.toLowerCase();
  return id;
}

export function newPairName(
  typed: string,
  a: string,
  b: string,
  kind: SpreadKind,
  catalog: readonly CatalogEntry[],
): string {
  const nameOf = (key: string) => catalog.find((c) => c.key === key)?.name ?? key;
  const name = typed.trim() || `${nameOf(a)} ${kind === "spread" ? "−" : "/"} ${nameOf(b)}`;
  // By code points, so that a cut never splits a character in two.
  return [...name].slice(0, maxNameLength).join("");
}

export function newPair(
  typed: string,
  a: string,
  b: string,
  kind: SpreadKind,
  defs: readonly SpreadDef[],
  catalog: readonly CatalogEntry[],
): SpreadDef {
  return {
    id: newPairId(a, b, defs),
    name: newPairName(typed, a, b, kind, catalog),
    a,
    b,
    kind,
    scale_a: 1,
    note: "",
  };
}

export type SpreadAction = "save" | "restore";

export interface SaveOutcome {
  /** The engine's new board, when the reply carries one. */
  board: SpreadBoard | null;
  error: string;
}

/**
 * What a save or restore reply means for the page. Only a reply that carries the stored list
 * replaces the board: a refusal without one must never wipe the list on screen.
 */
export function saveOutcome(reply: SpreadBoard | null, action: SpreadAction): SaveOutcome {
  const failed = action === "save" ? "保存失败" : "恢复失败";
  if (!reply) return { board: null, error: `${failed}：连不上引擎` };
  const errors = action === "save" && Array.isArray(reply.errors) ? reply.errors : [];
  // A list that comes back with a not-ok still says why, or at least that it went wrong: the
  // list shown may not be the one the user made.
  if (Array.isArray(reply.defs)) {
    const why = reply.error || (errors.length > 0 ? errors.join("；") : failed);
    return { board: reply, error: reply.ok === false ? why : "" };
  }
  return { board: null, error: errors.length > 0 ? errors.join("；") : reply.error || failed };
}

export interface StatCell {
  label: string;
  value: string;
  line: string;
  color?: string;
}

/** A spread's percentile, with no decimals. */
export const percentileText = (pct: number | null): string =>
  printable(pct) ? `${pct.toFixed(0)}%` : "--";

/** The four figures under a spread's chart; a figure the engine left out reads as a dash. */
export function spreadStatCells(s: SpreadStats): StatCell[] {
  const cur = numberOrNull(s.cur);
  const mean = numberOrNull(s.mean);
  const sd = numberOrNull(s.sd);
  const pct = numberOrNull(s.pct);
  const days = numberOrNull(s.days);
  const digits = priceDigits(cur);
  const num = (v: number | null) => marketFormatNumber(v, digits);
  const band = (lo: number | null, hi: number | null) => `${num(lo)} ~ ${num(hi)}`;
  // Distance from a mean of 0 has no percentage, nor has one from a mean so much smaller than the
  // spread that the ratio overflows or prints in exponent form.
  const distance =
    cur !== null && mean !== null && mean !== 0 ? Math.abs(cur / mean - 1) * 100 : null;
  const away =
    cur !== null && mean !== null && printable(distance)
      ? `当前${cur > mean ? "高于" : "低于"}均值 ${distance.toFixed(1)}%`
      : "—";
  const zone =
    pct === null
      ? { line: "—", color: colors.text1 }
      : pct >= 80
        ? { line: "高位区", color: colors.up }
        : pct <= 20
          ? { line: "低位区", color: colors.down }
          : { line: "中位区", color: colors.text1 };
  const inBand =
    cur === null || mean === null || sd === null
      ? "—"
      : Math.abs(cur - mean) > sd
        ? "当前在 σ 外"
        : "当前在 σ 内";
  return [
    { label: days === null ? "均值" : `近 ${days} 日均值`, value: num(mean), line: away },
    {
      label: "±1σ 区间",
      value: mean === null || sd === null ? "--" : band(mean - sd, mean + sd),
      line: inBand,
    },
    {
      label: "分位",
      value: percentileText(pct),
      line: zone.line,
      color: zone.color,
    },
    {
      label: "区间",
      value: band(numberOrNull(s.min), numberOrNull(s.max)),
      line: `20 日 ${formatUnitChange(s.chg20, s.chg_unit)}`,
    },
  ];
}
