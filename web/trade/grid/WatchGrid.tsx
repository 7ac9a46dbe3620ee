import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { refusalText } from "../../foundation/connection";
import { sentId } from "../../foundation/decode";
import { listKeys } from "../../foundation/listKeys";
import { ReadOrder } from "../../foundation/readOrder";
import type { Watchlist, WatchEntry, WatchMarket } from "../../foundation/replies";
import { colors, radii } from "../../foundation/theme";
import { Tabs } from "../../foundation/ui/Tabs";
import type { SignalPulse } from "../signalPulse";
import type { PosMark } from "./MiniChart";
import { WatchCard } from "./WatchCard";
import {
  compositionOf,
  defaultWatchMarkets,
  loadSeen,
  saveSeen,
  shortSymbol,
  watchTimeframes,
} from "./watchGridData";

export interface WatchGridProps {
  onOpenSymbol: (symbol: string) => void;
  live: SignalPulse;
  posMarks: Readonly<Record<string, PosMark>>;
  onExitGrid: () => void;
}

const pollMs = 30_000;
const timeframeItems = watchTimeframes.map((tf) => ({ value: tf, label: tf }));

const marketHints: Readonly<Record<string, string>> = {
  CRYPTO:
    "盯盘进程以 --futures-only 启动，未订阅加密；且本机到 OKX / Binance 的行情接口不通，接上也拿不到 K 线。",
  US: "美股走 OKX 代币化股票（7×24）。在预警组里钉住 US.OKX.* 标的，或给它们配规则后这里才有数据。",
};

export function WatchGrid({ onOpenSymbol, live, posMarks, onExitGrid }: WatchGridProps) {
  const [watchlist, setWatchlist] = useState<Watchlist>({ slots: 9, markets: [] });
  // The chosen tab by its own key (listKeys) and by the market's: a market key the engine lists
  // twice names two markets, each with its own cards.
  const [chosen, setChosen] = useState({ tab: "CN", key: "CN" });
  const [timeframe, setTimeframe] = useState<string>("5m");
  const [pinning, setPinning] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [tick, setTick] = useState(0);
  const [pokes, setPokes] = useState<Readonly<Record<string, number>>>({});
  const [seen, setSeen] = useState(loadSeen);
  const composition = useRef("");
  const handledPulse = useRef(0);
  const pinningRef = useRef(false);

  // Reads may answer out of order (a poll begun before a pin answering after the read that
  // followed it): an answer older than the one shown is dropped.
  const [reads] = useState(() => new ReadOrder());
  const loadWatchlist = useCallback(async () => {
    const asked = reads.ask();
    const reply = await api.watchlist();
    if (!reads.take(asked)) return;
    if (reply.markets.length === 0) {
      setMessage("预警组不可用（盯盘进程未启动？）");
      return;
    }
    setMessage(null);
    setWatchlist(reply);
    const next = compositionOf(reply);
    if (next !== composition.current) {
      composition.current = next;
      setTick((t) => t + 1);
    }
  }, []);

  useEffect(() => {
    void loadWatchlist();
    const timer = setInterval(() => {
      if (document.visibilityState !== "visible") return;
      void loadWatchlist();
      setTick((t) => t + 1);
    }, pollMs);
    return () => clearInterval(timer);
  }, [loadWatchlist]);

  useEffect(() => {
    if (live.n === 0 || live.n === handledPulse.current) return;
    handledPulse.current = live.n;
    const symbols = live.symbols.length ? live.symbols : [live.symbol];
    setPokes((p) => {
      const next = { ...p };
      for (const s of symbols) next[s] = (next[s] ?? 0) + 1;
      return next;
    });
    void loadWatchlist();
  }, [live, loadWatchlist]);

  const togglePin = useCallback(
    async (entry: WatchEntry) => {
      if (pinningRef.current) return;
      pinningRef.current = true;
      setPinning(entry.symbol);
      setMessage(null);
      const sent = entry.pinned
        ? await api.unpin(entry.symbol)
        : await api.pin(sentId(entry, "symbol"));
      pinningRef.current = false;
      setPinning(null);
      if (!sent.ok) {
        setMessage(`操作失败：${refusalText(sent.failure) ?? "盯盘进程未响应"}`);
        return;
      }
      const reply = sent.data;
      // The reload clears the message line, so the pin's own warning is set after it.
      await loadWatchlist();
      if (!entry.pinned && reply && !("removed" in reply) && reply.watched === false) {
        setMessage(
          `已钉住 ${shortSymbol(entry.symbol)}，但它没有被任何规则盯：重启盯盘进程后才会采集`,
        );
      }
    },
    [loadWatchlist],
  );

  const openEntry = useCallback(
    (entry: WatchEntry) => {
      const key = entry.dedup_key;
      if (key && !seen.has(key)) {
        const next = new Set(seen);
        next.add(key);
        saveSeen(next);
        setSeen(next);
      }
      onOpenSymbol(entry.symbol);
    },
    [seen, onOpenSymbol],
  );
  const isSeen = useCallback((key: string) => seen.has(key), [seen]);
  const onPin = useCallback((entry: WatchEntry) => void togglePin(entry), [togglePin]);

  const markets: readonly Pick<WatchMarket, "key" | "label">[] =
    watchlist.markets.length > 0 ? watchlist.markets : defaultWatchMarkets;
  // A market the engine lists twice is keyed apart, so that no tab of an earlier list stays.
  const marketKeys = listKeys(markets.map((m) => m.key));
  const listed = (i: number): WatchMarket | undefined => watchlist.markets[i];
  // The tab chosen may be gone from a later list (a market listed twice, then once): the first
  // market under the chosen market's key takes its place, else the first tab.
  const byTab = marketKeys.indexOf(chosen.tab);
  const shown = Math.max(0, byTab < 0 ? markets.findIndex((m) => m.key === chosen.key) : byTab);
  const market = listed(shown);
  const marketKey = markets[shown]?.key ?? chosen.key;
  const entries = market?.entries ?? [];
  // A symbol the engine lists twice is keyed apart, so that no card of an earlier list stays.
  const cardKeys = listKeys(entries.map((e) => e.symbol));
  const slots = watchlist.slots || 9;
  const name = market?.label || marketKey;

  return (
    <div
      data-testid="grid"
      style={{ display: "flex", flexDirection: "column", gap: 8, flex: 1, minHeight: 0 }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: 6, height: 32 }}>
        {markets.map((m, i) => {
          const unseen = (listed(i)?.entries ?? []).filter(
            (e) => e.dedup_key && !seen.has(e.dedup_key),
          ).length;
          const tab = marketKeys[i]!;
          const on = i === shown;
          return (
            <button
              key={tab}
              type="button"
              data-testid="grid.market"
              onClick={() => setChosen({ tab, key: m.key })}
              style={{
                height: 26,
                padding: "0 10px",
                borderRadius: radii.btn,
                fontSize: 12,
                fontWeight: on ? 700 : 500,
                color: on ? colors.text1 : colors.text3,
                background: on ? colors.hover : "transparent",
                display: "inline-flex",
                alignItems: "center",
                gap: 6,
              }}
            >
              {m.label}
              {unseen > 0 && (
                <span
                  data-testid="grid.badge"
                  className="tnum"
                  style={{
                    minWidth: 16,
                    height: 16,
                    borderRadius: 8,
                    padding: "0 4px",
                    fontSize: 10,
                    color: "#fff",
                    background: colors.primary,
                  }}
                >
                  {unseen}
                </span>
              )}
            </button>
          );
        })}
        <span style={{ flex: 1 }} />
        <Tabs variant="plain" items={timeframeItems} value={timeframe} onChange={setTimeframe} />
        <button
          type="button"
          title="回到单标的主图"
          onClick={onExitGrid}
          style={{
            height: 26,
            padding: "0 10px",
            borderRadius: radii.btn,
            fontSize: 12,
            color: colors.primarySoft,
            background: colors.block,
          }}
        >
          ▦ 九宫格
        </button>
      </div>
      {message && (
        <div data-testid="grid.message" style={{ color: colors.warn, fontSize: 12 }}>
          {message}
        </div>
      )}
      <div data-testid="grid.subtitle" style={{ color: colors.text5, fontSize: 11.5 }}>
        {entries.length === 0 ? (
          `${name}预警组：尚未接入行情（不是"还没有信号"）`
        ) : (
          <>
            {name}预警组 {entries.length}/{slots} 格 · 周期 {timeframe} · 最近触发的标的，一标的一格
            · 钉住的排前面
            {(market?.pinned_over_slots ?? 0) > 0 &&
              `　⚠️ 钉住超出 ${market!.pinned_over_slots} 个，多出的挤到了后面`}
          </>
        )}
      </div>
      {entries.length === 0 ? (
        <div
          style={{
            flex: 1,
            border: `1px dashed ${colors.lineStrong}`,
            borderRadius: radii.card,
            display: "flex",
            flexDirection: "column",
            alignItems: "center",
            justifyContent: "center",
            gap: 8,
            color: colors.text4,
            fontSize: 13,
            padding: 24,
            textAlign: "center",
          }}
        >
          <div>{name} 暂无数据</div>
          <div style={{ color: colors.text5, fontSize: 11.5, maxWidth: 520 }}>
            {marketHints[marketKey] ?? "当前没有规则盯的标的触发信号。"}
          </div>
        </div>
      ) : (
        <div
          style={{
            flex: 1,
            minHeight: 0,
            display: "grid",
            gridTemplateColumns: "repeat(3, minmax(0, 1fr))",
            gridAutoRows: "minmax(0, 1fr)",
            gap: 10,
          }}
        >
          {entries.map((e, i) => (
            <WatchCard
              key={cardKeys[i]}
              entry={e}
              mark={posMarks[e.symbol]}
              timeframe={timeframe}
              tick={tick}
              poke={pokes[e.symbol] ?? 0}
              busy={pinning === e.symbol}
              isSeen={isSeen}
              onPin={onPin}
              onOpen={openEntry}
            />
          ))}
          {Array.from({ length: Math.max(0, slots - entries.length) }, (_, i) => (
            <div
              key={`empty${i}`}
              data-testid="grid.empty"
              style={{
                border: `1px dashed ${colors.lineStrong}`,
                borderRadius: radii.chip,
                display: "grid",
                placeItems: "center",
                color: colors.text5,
                fontSize: 12,
              }}
            >
              等待信号
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
