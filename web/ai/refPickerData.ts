import type { NewsDigest, TradeSnapshot } from "../foundation/records";
import type { Watchlist } from "../foundation/replies";
import type { RefPickerData } from "./RefPicker";

const newsInPicker = 8;

export function buildRefPickerData(
  trade: TradeSnapshot,
  watchlist: Watchlist,
  digest: NewsDigest,
): RefPickerData {
  const seen = new Set<string>();
  const markets: RefPickerData["markets"] = [];
  for (const market of watchlist.markets) {
    for (const entry of market.entries ?? []) {
      if (seen.has(entry.symbol)) continue;
      seen.add(entry.symbol);
      markets.push({ type: "market", symbol: entry.symbol, label: entry.symbol });
    }
  }
  return {
    positions: trade.positions.map((p) => ({
      type: "position",
      symbol: p.symbol,
      label: `${p.name} 持仓`,
    })),
    markets,
    news: digest.clusters
      .flatMap((c) => c.items ?? [])
      .slice(0, newsInPicker)
      .map((n) => ({ type: "news", id: n.id, label: n.title })),
  };
}
