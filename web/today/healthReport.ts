import type {
  EngineStatus,
  HealthReport,
  RuleChain,
  SilentRule,
  SymbolHealth,
} from "../foundation/records";
import { formatAgo, pad2, printable } from "../foundation/format";
import { firstPerKey } from "../foundation/listKeys";

/** The greeting for the computer's local hour (0–23). */
export function todayGreeting(hour: number): string {
  if (hour < 6) return "夜深了";
  if (hour < 11) return "早上好";
  if (hour < 14) return "中午好";
  if (hour < 18) return "下午好";
  return "晚上好";
}

const weekdays = ["星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"];

/**
 * "10月16日星期五", then the engine's running time by its own clock when it reports a start.
 * Spelled out rather than asked of Intl: a page's first Intl call loads the locale's data, tens
 * of milliseconds spent before the Today page's first paint.
 */
export function todaySubtitle(health: HealthReport, now: Date): string {
  const date = `${now.getMonth() + 1}月${now.getDate()}日${weekdays[now.getDay()]}`;
  if (!health.started_at) return date;
  return `${date} · ${formatAgo(health.started_at, health.now_ts ?? undefined)}更新`;
}

export const lagOf = (s: Pick<SymbolHealth, "lag_s">): number => s.lag_s || 0;

/** A heartbeat older than this many seconds counts as lost. */
export const heartbeatLimitSeconds = 120;

export interface EngineHealthView {
  connected: number;
  total: number;
  lagging: SymbolHealth[];
  tail: SymbolHealth[];
  verified: SymbolHealth[];
  suspect: SymbolHealth[];
  quarantined: SymbolHealth[];
  silent: SilentRule[];
  armed: number;
  beatAge: number;
  heartbeatLost: boolean;
  summary: string;
}

export function deriveEngineHealth(
  health: HealthReport,
  beat: EngineStatus | null,
  chains: readonly RuleChain[],
  nowSeconds: number,
): EngineHealthView {
  const feeds = health.feeds;
  const symbols = health.symbols;
  const connected = feeds.filter((f) => f.connected).length;
  const lagging = symbols.filter(
    (s) => s.stale && !s.idle && !s.expired && !s.dormant && !s.note && !s.suspect,
  );
  const tail = firstPerKey(
    [
      ...symbols.filter((s) => s.stale && s.expired),
      ...symbols.filter((s) => s.stale && s.dormant),
      ...symbols.filter((s) => s.stale && s.idle),
    ],
    (s) => s.symbol,
  );
  const verified = symbols.filter((s) => s.stale && s.note && !s.expired);
  const suspect = symbols.filter((s) => s.suspect);
  const quarantined = symbols.filter((s) => !!s.quarantine_cut);
  const silent = beat?.silent_rules ?? [];
  const armed = chains.filter((c) => c.phase === "armed" || c.phase === "fired").length;
  // A status without a heartbeat time is a lost heartbeat, not a fresh one.
  const lastBeat = beat?.last_beat ?? null;
  const age = lastBeat === null ? 0 : Math.max(0, Math.floor(nowSeconds) - lastBeat);
  // Shown in whole seconds: an engine may stamp its beat with a part second. The verdict goes by
  // the age shown, so a beat that reads "120 秒前" is never called lost.
  const beatAge = Math.floor(age);
  const heartbeatLost = lastBeat === null || beatAge > heartbeatLimitSeconds;
  const summary = [
    `数据链路 ${connected}/${feeds.length} 正常`,
    heartbeatLost ? "预警引擎无心跳" : "预警引擎心跳正常",
    silent.length ? `${silent.length} 条规则疑似静默` : "无静默规则",
  ].join(" · ");
  return {
    connected,
    total: feeds.length,
    lagging,
    tail,
    verified,
    suspect,
    quarantined,
    silent,
    armed,
    beatAge,
    heartbeatLost,
    summary,
  };
}

/** A lag as whole seconds; one below 0 (the engine's clock ahead of the bar's) is none. */
const wholeSeconds = (lag: number): number => Math.max(0, Math.floor(lag));

/**
 * A lag of a minute or more in whole minutes, or null when there are so many that the number
 * would print in exponent form ("1e+21"), which no reader takes for a time.
 */
function wholeMinutes(lag: number): number | null {
  const minutes = Math.round(lag / 60);
  return printable(minutes) ? minutes : null;
}

/** The freshest lag among the symbols a feed serves: "42s", "3m" or "--". */
export function feedLagText(feedName: string, symbols: readonly SymbolHealth[]): string {
  // A contracts feed carries only the continuous and crypto series; the rest come elsewhere.
  const served = feedName.includes("合约")
    ? symbols.filter((s) => s.symbol.includes("主连") || s.symbol.includes("CRYPTO"))
    : symbols;
  if (!served.length) return "--";
  const lag = wholeSeconds(Math.min(...served.map(lagOf)));
  if (lag < 60) return `${lag}s`;
  const minutes = wholeMinutes(lag);
  return minutes === null ? "--" : `${minutes}m`;
}

/** "MM-DD HH:MM" on the computer's clock; "--" without a cut. */
export function formatCutTime(ts: number | null | undefined): string {
  if (!ts) return "--";
  const d = new Date(ts * 1000);
  return `${pad2(d.getMonth() + 1)}-${pad2(d.getDate())} ${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

export function formatRecheck(expiresAt: number, nowSeconds: number): string {
  const rest = expiresAt - Math.floor(nowSeconds);
  if (rest <= 0) return "已过期";
  if (rest >= 3600) return `${Math.round(rest / 3600)} 小时后重新确认`;
  return `${Math.max(1, Math.round(rest / 60))} 分钟后重新确认`;
}

export function formatLagAgo(lagSeconds: number): string {
  const lag = wholeSeconds(lagSeconds);
  if (lag < 60) return `${lag} 秒前`;
  const minutes = wholeMinutes(lag);
  return minutes === null ? "--" : `${minutes} 分钟前`;
}

export interface LinkRow {
  name: string;
  ok: boolean;
  /** Seconds behind; absent for rows that have no lag to show. */
  lag?: number;
}

export function linkHealthRows(health: HealthReport): LinkRow[] {
  return [
    ...health.feeds.map((f) => ({ name: `${f.name} 合约`, ok: f.connected })),
    ...health.symbols.slice(0, 2).map((s) => ({ name: s.symbol, ok: !s.stale, lag: lagOf(s) })),
  ];
}
