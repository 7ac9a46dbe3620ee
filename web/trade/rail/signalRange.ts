import type { SelectOption } from "../../foundation/ui/Select";

export type DatePreset = "0" | "1" | "3" | "7" | "30" | "custom";

export const datePresets: readonly SelectOption[] = [
  { value: "0", label: "全部时间" },
  { value: "1", label: "今天" },
  { value: "3", label: "近 3 天" },
  { value: "7", label: "近 7 天" },
  { value: "30", label: "近 30 天" },
  { value: "custom", label: "指定日期…" },
];

const marketShift = 8 * 3600;
const day = 86_400;

/** Unix seconds of 00:00 at UTC+8 of a "YYYY-MM-DD" day; undefined when unreadable. */
function marketMidnight(isoDay: string): number | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(isoDay);
  if (!m) return undefined;
  return Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) / 1000 - marketShift;
}

/**
 * The signal day begins with the night session at 20:00 UTC+8 of the previous calendar day;
 * the boundary moves at UTC+8 midnight.
 */
export function dateRangeFor(
  preset: string,
  startDay: string,
  endDay: string,
  nowSeconds: number = Date.now() / 1000,
): [number | undefined, number | undefined] {
  if (preset === "custom") {
    const since = startDay ? marketMidnight(startDay) : undefined;
    const end = endDay ? marketMidnight(endDay) : undefined;
    return [since, end === undefined ? undefined : end + day - 1];
  }
  const n = Number(preset);
  if (!Number.isFinite(n) || n <= 0) return [undefined, undefined];
  const todayStart = Math.floor((nowSeconds + marketShift) / day) * day - marketShift;
  return [todayStart - 4 * 3600 - (n - 1) * day, undefined];
}
