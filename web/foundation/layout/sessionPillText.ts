import type { MarketSessionView } from "../marketSession";
import { formatCountdown } from "../marketSession";

export interface SessionPillText {
  main: string;
  secondary: string;
  tooltip: string;
}

/** What the market-session pill says; null while the session is unknown (no pill then). */
export function sessionPillText(s: MarketSessionView): SessionPillText | null {
  if (s.state === "unknown") return null;
  const open = s.state === "open";
  const secondary =
    open && s.remaining !== null
      ? `${s.next_label || "距收盘"} ${formatCountdown(s.remaining)}`
      : (s.next_label ?? "");
  const tooltip: string[] = [];
  if (s.trading_day) tooltip.push(`交易日 ${s.trading_day}`);
  if (s.state === "holiday" && (s.night_opens_ts ?? null) === null) tooltip.push("今天不开夜盘");
  return { main: open ? `交易中 · ${s.label}` : s.label, secondary, tooltip: tooltip.join(" · ") };
}
