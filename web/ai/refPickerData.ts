import { failureOf, setAside } from "../foundation/connection";
import { firstPerKey } from "../foundation/listKeys";
import type { NewsDigest, TradeSnapshot } from "../foundation/records";
import type { Watchlist } from "../foundation/replies";
import type { RefPickerData } from "./RefPicker";

const newsInPicker = 8;

/** Whether any of the picker's reads failed and handed back a stand-in. */
export const refPickerReadFailed = (...replies: readonly unknown[]): boolean =>
  replies.some((reply) => failureOf(reply) !== null);

/**
 * A read that failed offers nothing: its stand-in (built-in sample positions and news) would
 * offer references to positions and articles that are not the user's.
 */
function engineOnly<T extends object>(reply: T, empty: T): T {
  if (failureOf(reply) === null) return reply;
  setAside(reply);
  return empty;
}

export function buildRefPickerData(
  tradeReply: TradeSnapshot,
  watchlistReply: Watchlist,
  digestReply: NewsDigest,
): RefPickerData {
  const trade = engineOnly(tradeReply, { ...tradeReply, positions: [] });
  const watchlist = engineOnly(watchlistReply, { ...watchlistReply, markets: [] });
  const digest = engineOnly(digestReply, { ...digestReply, clusters: [] });
  const markets = firstPerKey(
    watchlist.markets.flatMap((market) => market.entries ?? []),
    (entry) => entry.symbol,
  ).map((entry): RefPickerData["markets"][number] => ({
    type: "market",
    symbol: entry.symbol,
    label: entry.symbol,
  }));
  // An article the digest files under two clusters is offered once, where it first appears.
  const news = firstPerKey(
    digest.clusters.flatMap((c) => c.items ?? []),
    (n) => n.id,
  )
    .slice(0, newsInPicker)
    .map((n): RefPickerData["news"][number] => ({ type: "news", id: n.id, label: n.title }));
  return {
    positions: trade.positions.map((p) => ({
      type: "position",
      symbol: p.symbol,
      label: `${p.name} 持仓`,
    })),
    markets,
    news,
  };
}
