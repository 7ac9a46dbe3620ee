import { formatNumber, pad2 } from "../../foundation/format";
import type { Fill } from "../../foundation/replies";

type MaybeNumber = number | null | undefined;
const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

const rateFormat = new Intl.NumberFormat("zh-CN", {
  minimumFractionDigits: 1,
  maximumFractionDigits: 1,
});

export const formatRate = (v: MaybeNumber): string =>
  isNumber(v) && isNumber(v * 100) ? `${rateFormat.format(v * 100)}%` : "--";

export const formatRatio = (v: MaybeNumber): string => (isNumber(v) ? formatNumber(v, 2) : "--");

/** MM-DD HH:MM on the computer's own clock. */
export function formatFillTime(ts: number | null): string {
  if (ts === null) return "--";
  const d = new Date(ts * 1000);
  return `${pad2(d.getMonth() + 1)}-${pad2(d.getDate())} ${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

export const localDay = (d: Date): string =>
  `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;

/** A day after today's local date is the night session already booked to the next trading day. */
export function equityDayLabel(day: string, now: Date = new Date()): string {
  const label = day.slice(5, 10);
  return day > localDay(now) ? `${label} 夜盘` : label;
}

export const exitReasonLabels: Readonly<Record<string, string>> = {
  stop: "止损",
  target: "止盈",
  early: "提前离场",
  horizon: "持有期满",
  expiry: "合约到期",
  manual: "手动平仓",
  forced: "强平",
};
export const exitMixOrder = ["stop", "target", "early", "horizon", "expiry", "manual", "forced"];

export const exitLabel = (kind: string): string =>
  Object.hasOwn(exitReasonLabels, kind) ? exitReasonLabels[kind]! : kind;

export const optionCodePattern = /^[A-Za-z]{1,3}\d{3,4}[CPcp]\d+(?:\.\d+)?$/;

export const isOptionFill = (f: Pick<Fill, "instrument" | "symbol">): boolean =>
  f.instrument === "option" || optionCodePattern.test(f.symbol);

export function sortFills(fills: readonly Fill[]): Fill[] {
  const id = (f: Fill) => (typeof f.id === "number" ? f.id : Number(f.id) || 0);
  // A fill without a time sorts last.
  const at = (f: Fill) => f.ts ?? -Infinity;
  return [...fills].sort((a, b) => at(b) - at(a) || id(b) - id(a));
}

export function fillAction(f: Fill): string {
  const option = isOptionFill(f);
  const buy = f.side === "buy";
  if (f.kind === "entry") return option ? "买入开仓" : buy ? "开多" : "开空";
  return `${option ? "卖出平仓" : buy ? "平多" : "平空"} · ${exitLabel(f.kind)}`;
}

// ---------------------------------------------------------------------------------------------
// CSV

/** Text a spreadsheet would run as a formula when it opens the file. */
const formulaStart = /^[=+\-@\t\r]/;
/** A signed number written as text ("-380"): a spreadsheet reads it as that number, no formula. */
const numericText = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;

function csvCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  let text = typeof value === "object" ? JSON.stringify(value) : String(value);
  // Numbers stay numbers (-380 is a loss); only text from the engine is defused.
  if (typeof value === "string" && formulaStart.test(text) && !numericText.test(text))
    text = `'${text}`;
  // A lone carriage return ends a row for most readers, as a line feed does.
  return /[",\n\r]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The columns are the first row's keys, in the engine's order. */
export function csvText(rows: readonly Record<string, unknown>[]): string {
  const first = rows[0];
  if (!first) return "";
  const keys = Object.keys(first);
  const lines = [keys.join(","), ...rows.map((r) => keys.map((k) => csvCell(r[k])).join(","))];
  return `\uFEFF${lines.join("\n")}`;
}

export const csvFileName = (now: Date = new Date()): string =>
  `纸上交易明细_${now.toISOString().slice(0, 10)}.csv`;

// ---------------------------------------------------------------------------------------------
// Equity curve

export interface EquityPoint {
  label: string;
  value: number;
}

export interface EquitySeries {
  points: EquityPoint[];
  withInitial: boolean;
  fromRealised: boolean;
}

export function equitySeries(
  days: readonly { day: string; equity: number }[],
  closes: readonly { ts: number; equity: number }[],
  initialCash: number,
  now: Date = new Date(),
): EquitySeries {
  let points: EquityPoint[];
  const fromRealised = days.length === 0;
  if (!fromRealised) {
    points = days.map((d) => ({ label: equityDayLabel(d.day, now), value: d.equity }));
  } else {
    points = closes
      .filter((c) => isNumber(c.ts))
      .map((c) => {
        const d = new Date(c.ts * 1000);
        return { label: `${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`, value: c.equity };
      });
  }
  const first = points[0];
  const withInitial =
    initialCash > 0 && !!first && Math.abs(first.value - initialCash) / initialCash > 0.0002;
  if (withInitial) points = [{ label: "初始", value: initialCash }, ...points];
  return { points, withInitial, fromRealised };
}

export interface EquityGeometry {
  lo: number;
  hi: number;
  coords: { x: number; y: number }[];
  baseY: number | null;
}

const one = (v: number) => Math.round(v * 10) / 10;

export function equityGeometry(values: readonly number[], initialCash: number): EquityGeometry {
  const all = initialCash > 0 ? [...values, initialCash] : [...values];
  const lo = Math.min(...all);
  const hi = Math.max(...all);
  const range = hi - lo || Math.max(1, Math.abs(hi) * 0.001);
  const n = values.length;
  const y = (v: number) => one(74 - ((v - lo) / range) * 64);
  return {
    lo,
    hi,
    coords: values.map((v, i) => ({ x: one(4 + (n > 1 ? i / (n - 1) : 0) * 992), y: y(v) })),
    baseY: initialCash > 0 ? y(initialCash) : null,
  };
}
