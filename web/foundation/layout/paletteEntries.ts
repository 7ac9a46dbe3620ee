import type { ApiFailure } from "../connection";
import { formatAgo } from "../format";
import { newsChatLink } from "../links";
import {
  chainPhaseLabel,
  type MetaInfo,
  type NewsDigest,
  type RuleChain,
  type Signal,
  type SymbolInfo,
} from "../records";

export const paletteGroups = ["标的", "信号", "资讯", "规则链路", "页面"] as const;
export type PaletteGroup = (typeof paletteGroups)[number];

export const paletteSymbolLimit = 8;
/** News and chain rows at most; also where the signals stop once there is a query. */
export const paletteGroupLimit = 6;
const signalStopWithoutQuery = 5;
/** How many signals one opening asks for. */
export const paletteSignalLimit = 80;

export const palettePages: readonly { label: string; path: string }[] = [
  { label: "今日总览", path: "/" },
  { label: "AI 对话", path: "/ai" },
  { label: "交易台", path: "/trade" },
  { label: "资讯中枢", path: "/news" },
  { label: "研究台", path: "/research" },
  { label: "设置", path: "/settings" },
];

/** One row of the palette; every row opens a route. */
export interface PaletteEntry {
  group: PaletteGroup;
  title: string;
  detail: string;
  hint?: string;
  to: string;
}

/** What the palette's four sources have answered so far; null until loaded. */
export interface PaletteSources {
  meta: MetaInfo | null;
  signals: readonly Signal[] | null;
  chains: readonly RuleChain[] | null;
  digest: NewsDigest | null;
}

const lower = (text: string | undefined | null) => (text ?? "").toLowerCase();

/**
 * How well a symbol fits the query (lower case, trimmed), 0 best; null when it does not fit.
 * An exact code wins over a code prefix, which wins over a name or pinyin hit.
 */
export function symbolRank(symbol: SymbolInfo, q: string): number | null {
  const uid = lower(symbol.uid);
  const code = lower(symbol.code);
  const name = lower(symbol.name);
  const py = lower(symbol.py);
  if (code === q || uid === q) return 0;
  if (code.startsWith(q)) return 1;
  if (py === q || name === q) return 2;
  if (py.startsWith(q)) return 3;
  if (name.includes(q)) return 4;
  if (uid.includes(q) || code.includes(q)) return 5;
  return null;
}

/** The symbols a query finds, best first; without a query, the recent ones in their order. */
export function rankSymbols(
  symbols: readonly SymbolInfo[],
  q: string,
  recent: readonly string[],
): SymbolInfo[] {
  const ranked: { symbol: SymbolInfo; rank: number }[] = [];
  for (const symbol of symbols) {
    const rank = q ? symbolRank(symbol, q) : recent.indexOf(symbol.uid);
    if (rank !== null && rank >= 0) ranked.push({ symbol, rank });
  }
  ranked.sort(
    (a, b) =>
      a.rank - b.rank ||
      // Continuous contracts are for charts only: a tradable contract comes first.
      Number(Boolean(a.symbol.is_continuous)) - Number(Boolean(b.symbol.is_continuous)) ||
      lower(a.symbol.uid).localeCompare(lower(b.symbol.uid)),
  );
  return ranked.slice(0, paletteSymbolLimit).map((r) => r.symbol);
}

function symbolEntry(symbol: SymbolInfo): PaletteEntry {
  return {
    group: "标的",
    title: `${symbol.name || symbol.code}\u3000${symbol.code}`,
    detail: symbol.is_continuous ? "主连 · 仅供看图" : `${symbol.exchange} · 打开 K 线`,
    to: `/trade?sym=${encodeURIComponent(symbol.uid)}`,
  };
}

/**
 * The palette's rows for a query, group by group in display order. `now` is in Unix seconds and
 * only dates the signals.
 */
export function buildPaletteEntries(
  sources: PaletteSources,
  query: string,
  recent: readonly string[],
  now: number,
): PaletteEntry[] {
  const q = query.trim().toLowerCase();
  const entries: PaletteEntry[] = [];

  if (sources.meta) {
    entries.push(...rankSymbols(sources.meta.symbols, q, recent).map(symbolEntry));
  }

  if (sources.signals) {
    // Signals fill the list up to a small total, so a broad symbol match leaves room for one.
    const stop = q ? paletteGroupLimit : signalStopWithoutQuery;
    for (const s of sources.signals) {
      if (q && !lower(`${s.symbol} ${s.rule_id} ${s.dedup_key}`).includes(q)) continue;
      entries.push({
        group: "信号",
        title: `${s.symbol} · ${s.rule_id}`,
        // The price as it prints, unformatted; one the engine did not send readably is missing.
        detail: `${formatAgo(s.fired_at, now)} · 触发价 ${s.trigger_price ?? "--"}`,
        ...(s.tentative ? { hint: "待确认" } : {}),
        to: `/trade?focus=${encodeURIComponent(s.dedup_key)}`,
      });
      if (entries.length >= stop) break;
    }
  }

  if (sources.digest && q) {
    const news: PaletteEntry[] = [];
    for (const cluster of sources.digest.clusters ?? []) {
      for (const item of cluster.items ?? []) {
        if (news.length >= paletteGroupLimit) break;
        if (!lower(item.title).includes(q)) continue;
        news.push({
          group: "资讯",
          title: item.title,
          detail: "就这条去问 AI",
          to: newsChatLink(item),
        });
      }
    }
    entries.push(...news);
  }

  if (sources.chains) {
    const chains = sources.chains
      .filter((c) => !q || lower(`${c.symbol} ${c.rule_id}`).includes(q))
      .slice(0, paletteGroupLimit);
    for (const c of chains) {
      entries.push({
        group: "规则链路",
        title: `${c.rule_id} · ${c.symbol}`,
        detail: `${chainPhaseLabel(c.phase)} · 第 ${c.stage}/${c.chain_len} 段`,
        to: "/trade",
      });
    }
  }

  for (const page of palettePages) {
    if (lower(page.label).includes(q)) {
      entries.push({ group: "页面", title: page.label, detail: page.path, to: page.path });
    }
  }
  return entries;
}

const paletteSourcePaths = new Set(["/api/meta", "/api/chains", "/api/workbench/news/digest"]);

/** Whether one of the palette's own reads is failing, so some groups may be missing. */
export function paletteSourcesFailing(errors: readonly ApiFailure[]): boolean {
  return errors.some((e) => paletteSourcePaths.has(e.path) || e.path.startsWith("/api/signals?"));
}
