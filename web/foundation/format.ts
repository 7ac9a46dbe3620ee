import { colors } from "./theme";

/** What every formatter shows for a missing value. */
const missing = "--";

/** The market's clock runs at UTC+8 whatever zone the computer is set to. */
export const marketOffsetMinutes = 480;

type MaybeNumber = number | null | undefined;

const isNumber = (v: MaybeNumber): v is number => typeof v === "number" && Number.isFinite(v);

/**
 * From 1e21 on, a number prints in exponent form ("1e+21"), which no reader takes for a figure:
 * the formatters that print numbers that way show such a one as missing, and so does any page
 * that prints a figure with `toFixed` itself.
 */
export const printable = (v: MaybeNumber): v is number => isNumber(v) && Math.abs(v) < 1e21;

export const pad2 = (n: number): string => String(n).padStart(2, "0");

/** The market-clock moment of Unix seconds, to be read only through its UTC getters. */
const marketTime = (ts: number): Date => new Date((ts + marketOffsetMinutes * 60) * 1000);

/** "HH:MM" on the market clock. */
export function formatClock(ts: MaybeNumber): string {
  if (!isNumber(ts)) return missing;
  const t = marketTime(ts);
  return `${pad2(t.getUTCHours())}:${pad2(t.getUTCMinutes())}`;
}

/** "YYYY-MM-DD" on the market clock. */
export function formatDate(ts: MaybeNumber): string {
  if (!isNumber(ts)) return missing;
  const t = marketTime(ts);
  return `${t.getUTCFullYear()}-${pad2(t.getUTCMonth() + 1)}-${pad2(t.getUTCDate())}`;
}

/** Age of `ts` against `now` (both Unix seconds); pass the engine's `now_ts` to use its clock. */
export function formatAgo(ts: MaybeNumber, now: number = Date.now() / 1000): string {
  if (!isNumber(ts)) return missing;
  const age = Math.max(0, Math.floor(now - ts));
  if (age < 60) return "刚刚";
  if (age < 3600) return `${Math.floor(age / 60)} 分钟前`;
  if (age < 86_400) return `${Math.floor(age / 3600)} 小时前`;
  if (age < 604_800) return `${Math.floor(age / 86_400)} 天前`;
  return formatDate(ts);
}

export function formatDuration(seconds: MaybeNumber): string {
  if (!isNumber(seconds) || seconds <= 0) return "0 分";
  if (!printable(seconds)) return missing;
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds - h * 3600) / 60);
  if (h > 0) return `${h} 小时 ${m} 分`;
  if (m > 0) return `${m} 分`;
  return `${Math.floor(seconds)} 秒`;
}

export function formatMs(ms: MaybeNumber): string {
  if (!printable(ms)) return missing;
  return ms < 1000 ? `${Math.round(ms)}ms` : `${(ms / 1000).toFixed(1)}s`;
}

/**
 * "78,240.50": grouped by thousands, `digits` decimals, as the zh-CN number format writes it.
 * Done by hand because a page's first Intl call loads the locale's data, tens of milliseconds
 * before the first figure shows.
 */
export function formatNumber(value: MaybeNumber, digits = 2): string {
  if (!isNumber(value)) return missing;
  const sign = value < 0 || Object.is(value, -0) ? "-" : "";
  const [whole, fraction] = roundDecimal(Math.abs(value), digits);
  return sign + whole.replace(/\B(?=(\d{3})+$)/g, ",") + (digits > 0 ? `.${fraction}` : "");
}

/**
 * The whole and fraction digits of `value` (not negative) rounded to `digits` decimals. Like the
 * locale's format, it rounds the shortest decimal that reads back as the value, halves away from
 * zero: 1.005 is "1.01", where toFixed rounds the binary value just below it to "1.00".
 */
function roundDecimal(value: number, digits: number): [string, string] {
  const [mantissa = "", exponent = "0"] = String(value).split("e");
  const [int = "", fraction = ""] = mantissa.split(".");
  let figures = int + fraction;
  let point = int.length + Number(exponent);
  if (point < 1) {
    figures = "0".repeat(1 - point) + figures;
    point = 1;
  }
  const end = point + digits;
  let kept = figures.slice(0, end).padEnd(end, "0");
  if (figures.charCodeAt(end) >= 53 /* "5" */) {
    kept = (BigInt(kept) + 1n).toString().padStart(end, "0");
  }
  const cut = kept.length - digits;
  return [kept.slice(0, cut).replace(/^0+(?=\d)/, ""), kept.slice(cut)];
}

export function formatSignedPercent(value: MaybeNumber, suffix = "%"): string {
  if (!printable(value)) return missing;
  return `${value > 0 ? "+" : ""}${value.toFixed(2)}${suffix}`;
}

/** A fraction as a whole percent (0.254 is 25), or null where no figure can show it. */
export function wholePercent(fraction: MaybeNumber): number | null {
  if (!isNumber(fraction)) return null;
  const percent = Math.round(fraction * 100);
  return printable(percent) ? percent : null;
}

/** The colour of a signed value: up red, down green, zero and missing muted. */
export function signColor(value: MaybeNumber): string {
  if (typeof value !== "number" || Number.isNaN(value) || value === 0) return colors.text3;
  return value > 0 ? colors.up : colors.down;
}

const namedFractions: Readonly<Record<number, string>> = {
  25: "1/4",
  33: "1/3",
  50: "1/2",
  67: "2/3",
  75: "3/4",
};

/** Label of a partial close by its ratio of the position (0 to 1). */
export function closeFractionLabel(ratio: MaybeNumber): string {
  if (!isNumber(ratio) || ratio >= 0.999) return "全平";
  const percent = Math.round(ratio * 100);
  if (!printable(percent)) return `平${missing}`;
  return `平${namedFractions[percent] ?? `${percent}%`}`;
}
