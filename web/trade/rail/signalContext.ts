import { formatNumber } from "../../foundation/format";

/** "ema20 574 · rsi14 58.30": large values without decimals, missing values left out. */
export function formatSignalContext(
  context: Readonly<Record<string, number | null>> | undefined,
): string {
  if (!context) return "";
  const parts: string[] = [];
  for (const [name, value] of Object.entries(context)) {
    if (typeof value !== "number" || !Number.isFinite(value)) continue;
    parts.push(`${name} ${formatNumber(value, Math.abs(value) >= 100 ? 0 : 2)}`);
  }
  return parts.join(" · ");
}
