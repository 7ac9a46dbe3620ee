import { printable } from "../../foundation/format";
import type { Bar } from "../../foundation/records";
import type { Watchlist } from "../../foundation/replies";
import { isUtcSymbol } from "../chart/timeAxis";

export const watchTimeframes = ["分时", "1m", "5m", "15m", "1h", "1d", "1w"] as const;
export const defaultWatchMarkets = [
  { key: "CN", label: "期货" },
  { key: "CRYPTO", label: "加密" },
  { key: "US", label: "美股" },
] as const;
export const seenSignalsKey = "quenby.seen";
export const seenSignalsLimit = 500;

/** Display name of a symbol: BTC-USDT for CRYPTO.OKX.BTC-USDT.PERP, AAPL for US.OKX.XAAPL. */
export function shortSymbol(uid: string): string {
  const parts = uid.split(".");
  if (parts[0] === "CRYPTO") return (parts[2] ?? uid).replace(/\.PERP$/, "");
  if (parts[0] === "US") return (parts[2] ?? uid).replace(/^X/, "");
  return parts[parts.length - 1] ?? uid;
}

/** A price with the decimals its size needs; "—", the grid's dash, for one too large to print. */
export function formatPriceAuto(price: number): string {
  if (!printable(price)) return "—";
  const abs = Math.abs(price);
  return price.toFixed(abs >= 100 ? 1 : abs >= 1 ? 2 : 4);
}

export const toChartTime = (ts: number, uid: string): number =>
  isUtcSymbol(uid) ? ts : ts + 8 * 3600;

export function loadSeen(): Set<string> {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(seenSignalsKey) ?? "[]");
    return new Set(
      Array.isArray(parsed) ? parsed.filter((k): k is string => typeof k === "string") : [],
    );
  } catch {
    return new Set();
  }
}

/** Writes the newest 500 keys in insertion order; a refused write keeps the set in memory only. */
export function saveSeen(seen: ReadonlySet<string>): void {
  try {
    localStorage.setItem(seenSignalsKey, JSON.stringify([...seen].slice(-seenSignalsLimit)));
  } catch {
    // Storage full or refused.
  }
}

/** Which symbols sit in which market; a change reloads every card. */
export const compositionOf = (w: Watchlist): string =>
  w.markets.map((m) => m.entries.map((e) => e.symbol).join(",")).join("|");

/** In the intraday view only the latest trading day's bars are shown. */
export function barsToShow(bars: readonly Bar[], timeshare: boolean): readonly Bar[] {
  const day = bars[bars.length - 1]?.trading_day;
  if (!timeshare || !day) return bars;
  return bars.filter((b) => b.trading_day === day);
}

/** Change in percent from the open of the latest trading day's first shown bar to the last close. */
export function dayChange(bars: readonly Bar[]): number | null {
  const last = bars[bars.length - 1];
  if (!last?.trading_day) return null;
  const first = bars.find((b) => b.trading_day === last.trading_day);
  if (!first || !(first.open > 0)) return null;
  const change = ((last.close - first.open) / first.open) * 100;
  return printable(change) ? change : null;
}
