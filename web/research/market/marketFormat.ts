import { formatNumber, printable } from "../../foundation/format";
import { colors } from "../../foundation/theme";

type Maybe = number | null | undefined;

export const isFiniteNumber = (v: unknown): v is number =>
  typeof v === "number" && Number.isFinite(v);

/** A reply field the engine may leave out or send as something else: a finite number or null. */
export const numberOrNull = (v: unknown): number | null => (isFiniteNumber(v) ? v : null);

export function marketFormatNumber(value: Maybe, digits = 2): string {
  return isFiniteNumber(value) ? formatNumber(value, digits) : "--";
}

export function marketFormatPct(value: Maybe, digits = 2): string {
  if (!printable(value)) return "--";
  return `${value > 0 ? "+" : ""}${value.toFixed(digits)}%`;
}

export function marketChangeColor(value: Maybe): string {
  if (!isFiniteNumber(value) || value === 0) return colors.text3;
  return value > 0 ? colors.up : colors.down;
}

/** Decimals that suit a price of this size: gold needs fewer than a currency pair. */
export function priceDigits(value: Maybe): number {
  const size = isFiniteNumber(value) ? Math.abs(value) : 0;
  if (size >= 1000) return 1;
  if (size >= 100) return 2;
  if (size >= 1) return 3;
  return 5;
}

/** Background of a heat cell: red or green, stronger the nearer the value is to the scale. */
export function heatBackground(value: number, scale: number): string {
  const alpha = Math.min(0.3, (Math.abs(value) / scale) * 0.3);
  const rgb = value >= 0 ? "245,71,92" : "34,197,94";
  return `rgba(${rgb},${Number(alpha.toFixed(4))})`;
}

/** Largest absolute value, missing counting as 0, never below 1, so small moves stay pale. */
export function scaleOf(values: readonly Maybe[]): number {
  return values.reduce<number>((m, v) => Math.max(m, isFiniteNumber(v) ? Math.abs(v) : 0), 1);
}

/** A change that is either a percentage or an amount in yuan, as spreads report it. */
export function formatUnitChange(value: Maybe, unit: string, amountSuffix = " 元"): string {
  if (unit === "%") return marketFormatPct(value);
  return printable(value) ? `${value.toFixed(0)}${amountSuffix}` : "--";
}
