// The engine's shared JSON records as the pages read them, each declared as the decoder that
// reads it at the edge (api.ts); the record's type is what the decoder gives. Keys are the
// engine's own; times are Unix seconds.

import * as v from "valibot";
import {
  count,
  countOrNull,
  dict,
  finite,
  flag,
  identifier,
  identifierText,
  instant,
  isPlainObject,
  list,
  listOf,
  looseRecord,
  maybe,
  num,
  opt,
  optList,
  record,
  remembered,
  sentFor,
  series,
  text,
  textOrNull,
  time,
  upTo,
  wholeCount,
  wholeValue,
  wholeCountOrNull,
} from "./decode";
import { colors } from "./theme";

export type Direction = "long" | "short" | "neutral";

// ---------------------------------------------------------------------------------------------
// Current user and health

/** One flag per permission, each 0 or 1. */
export const Permissions = record({ rules: count, paper: count, ai: count, capital: count });
export type Permissions = v.InferOutput<typeof Permissions>;

const noPermissions = (): Permissions => ({ rules: 0, paper: 0, ai: 0, capital: 0 });

export const BookSummary = record({
  equity: num,
  initial_cash: num,
  /** null when the engine gives no count of open positions: not "none open". */
  positions: wholeCountOrNull,
  live: flag,
});
export type BookSummary = v.InferOutput<typeof BookSummary>;

export const CurrentUser = record({
  uid: v.fallback(v.nullable(identifier), null),
  username: text,
  role: text,
  is_admin: flag,
  perms: v.fallback(Permissions, noPermissions),
  labels: dict(v.unknown()),
  book: opt(v.nullable(BookSummary)),
});
export type CurrentUser = v.InferOutput<typeof CurrentUser>;

export const FeedHealth = record({
  name: v.string(),
  connected: flag,
  reconnects: count,
  gaps: count,
  backfills: count,
  last_error: text,
});
export type FeedHealth = v.InferOutput<typeof FeedHealth>;

export const SymbolHealth = record({
  symbol: identifier,
  last_close_ts: time,
  lag_s: num,
  bars_seen: count,
  in_session: flag,
  stale: flag,
  idle: flag,
  expired: flag,
  dormant: flag,
  suspect: flag,
  recent_volume: num,
  gaps: list(record({ from: instant, to: instant })),
  note: opt(record({ reason: text, expires_at: time })),
  quality_note: opt(v.string()),
  quarantine_cut: opt(instant),
});
export type SymbolHealth = v.InferOutput<typeof SymbolHealth>;

/** Which login methods the engine accepts. */
export const EngineAuth = record({ password: flag, token: flag });
export type EngineAuth = v.InferOutput<typeof EngineAuth>;

export const HealthReport = record({
  live: flag,
  /** The engine's verdict while live; absent when it gives none (not a failure). */
  healthy: opt(v.boolean()),
  note: opt(v.string()),
  now_ts: time,
  started_at: time,
  uptime_s: num,
  problems: list(v.string()),
  signals_fired: num,
  bar_errors: num,
  total_gaps: num,
  sse_subscribers: num,
  sse_dropped: num,
  feeds: list(FeedHealth),
  symbols: list(SymbolHealth),
  auth: opt(EngineAuth),
});
export type HealthReport = v.InferOutput<typeof HealthReport>;

export const SilentRule = record({
  rule_id: identifier,
  symbol: identifierText,
  last_fired_at: time,
  /** Hours since the last firing, read as a count is: none below 0 or too large to hold. */
  quiet_h: countOrNull,
  note: text,
});
export type SilentRule = v.InferOutput<typeof SilentRule>;

export const EngineStatus = record({
  alive: flag,
  /** null when the engine reports no heartbeat: a lost heartbeat. */
  last_beat: time,
  enabled_rules: wholeCountOrNull,
  silent_rules: list(SilentRule),
});
export type EngineStatus = v.InferOutput<typeof EngineStatus>;

// ---------------------------------------------------------------------------------------------
// Rule chains and signals

export type ChainPhase = "idle" | "progressing" | "armed" | "fired" | "cooldown" | "expired";

export const ChainStep = record({
  role: text,
  timeframe: text,
  mode: text,
  within: num,
  when: text,
  done: flag,
  /** null while undecided. */
  satisfied: v.fallback(v.nullable(v.boolean()), null),
  last_ts: time,
});
export type ChainStep = v.InferOutput<typeof ChainStep>;

export const RuleChain = record({
  symbol: identifier,
  rule_id: identifier,
  /** Usually a `ChainPhase`; the engine may add phases this page does not know. */
  phase: text,
  stage: upTo(1000),
  chain_len: upTo(1000),
  ttl_left: count,
  ttl_bars: count,
  armed_at: time,
  cooldown_until: time,
  cooldown_s: count,
  last_fired_ts: time,
  steps: list(ChainStep),
});
export type RuleChain = v.InferOutput<typeof RuleChain>;

export const ChainsReply = record({ live: flag, chains: list(RuleChain) });
export type ChainsReply = v.InferOutput<typeof ChainsReply>;

export const chainPhases: Readonly<Record<ChainPhase, { label: string; color: string }>> =
  Object.freeze({
    idle: { label: "待命", color: colors.text4 },
    progressing: { label: "推进中", color: colors.cyan },
    armed: { label: "已布防", color: colors.ok },
    fired: { label: "已触发", color: colors.primary },
    cooldown: { label: "冷却中", color: colors.warn },
    expired: { label: "已失效", color: colors.text4 },
  });

/** The label of a phase; a phase the table does not know is shown as sent. */
export function chainPhaseLabel(phase: string): string {
  return Object.hasOwn(chainPhases, phase) ? chainPhases[phase as ChainPhase].label : phase;
}

/** Whole seconds until the chain's cooldown ends; 0 once over or when there is none. */
export function cooldownLeft(
  chain: Pick<RuleChain, "cooldown_until">,
  nowSeconds: number = Date.now() / 1000,
): number {
  const until = chain.cooldown_until;
  if (!until) return 0;
  return Math.max(0, Math.ceil(until - nowSeconds));
}

/** Remembers what the engine sent, for its `dedup_key` as it goes back in a read mark (`sentId`). */
export const Signal = remembered(
  record({
    rule_id: identifierText,
    symbol: identifier,
    direction: text,
    timeframe: text,
    fired_at: instant,
    trigger_price: num,
    dedup_key: identifier,
    context: dict(num),
    role_bars: opt(dict(instant)),
    tentative: opt(v.boolean()),
    priority: text,
    trading_day: opt(v.string()),
    /** Absent means unread. */
    read: opt(v.boolean()),
  }),
);
export type Signal = v.InferOutput<typeof Signal>;

export const SignalPage = record({
  /** null when the engine gives no count of the matching signals. */
  total: wholeCountOrNull,
  /** null when the engine does not say which page it answered. */
  offset: wholeCountOrNull,
  limit: count,
  has_older: flag,
  signals: list(Signal),
  first_at: time,
  last_at: time,
  /** null or absent when the engine gives no unread count that reads as one: not "all read". */
  unread: opt(wholeCountOrNull),
});
export type SignalPage = v.InferOutput<typeof SignalPage>;

export interface SignalFilters {
  rule_id?: string;
  symbol?: string;
  since?: number;
  until?: number;
  offset?: number;
}

// ---------------------------------------------------------------------------------------------
// Market data

export const SymbolInfo = record({
  uid: identifier,
  code: identifier,
  name: text,
  py: text,
  exchange: text,
  is_continuous: flag,
  price_tick: opt(v.pipe(finite, v.gtValue(0))),
});
export type SymbolInfo = v.InferOutput<typeof SymbolInfo>;

export const MetaInfo = record({
  live: flag,
  now_ts: time,
  symbols: list(SymbolInfo),
  timeframes: list(v.string()),
});
export type MetaInfo = v.InferOutput<typeof MetaInfo>;

/** A bar without its time or one of its four prices cannot be drawn, so it is left out. */
export const Bar = record({
  close_ts: instant,
  open_ts: opt(instant),
  open: finite,
  high: finite,
  low: finite,
  close: finite,
  volume: num,
  trading_day: text,
});
export type Bar = v.InferOutput<typeof Bar>;

export const BarSeries = record({ label: text, values: series });
export type BarSeries = v.InferOutput<typeof BarSeries>;

export const MacdSeries = record({ label: text, dif: series, dea: series, hist: series });
export type MacdSeries = v.InferOutput<typeof MacdSeries>;

/** Keeps a series drawn against the bars in step with them where bars were left out. */
const keepPlaces = <T>(values: T[], kept: readonly boolean[]): T[] =>
  values.filter((_, i) => kept[i] ?? true);

export const BarsResponse = v.pipe(
  record({
    symbol: identifierText,
    timeframe: text,
    total: wholeCount,
    bars: v.fallback(v.array(v.unknown()), () => []),
    ma: list(BarSeries),
    vma: list(BarSeries),
    ref_ma: list(BarSeries),
    macd: maybe(MacdSeries),
    quality: opt(record({ ok: flag, reason: text })),
  }),
  v.transform(({ bars: raw, ...reply }) => {
    const decoded = raw.map((x) => v.safeParse(Bar, x));
    const kept = decoded.map((r) => r.success);
    const bars = decoded.flatMap((r) => (r.success ? [r.output] : []));
    const align = (s: BarSeries): BarSeries => ({ ...s, values: keepPlaces(s.values, kept) });
    const { macd } = reply;
    return {
      ...reply,
      bars,
      ma: reply.ma.map(align),
      vma: reply.vma.map(align),
      ref_ma: reply.ref_ma.map(align),
      macd: macd && {
        label: macd.label,
        dif: keepPlaces(macd.dif, kept),
        dea: keepPlaces(macd.dea, kept),
        hist: keepPlaces(macd.hist, kept),
      },
    };
  }),
);
export type BarsResponse = v.InferOutput<typeof BarsResponse>;

/** Engine-computed series asked for with the bars; empty texts ask for nothing. */
export interface BarSeriesRequest {
  ma?: string;
  vma?: string;
  ref_ma?: string;
  macd?: string;
}

export const MarketSession = record({
  /** "open", "break", "holiday", "unknown"; other values are shown neutrally. */
  state: v.fallback(v.string(), "unknown"),
  label: text,
  scope: text,
  note: text,
  next_change_in_s: opt(finite),
  next_label: opt(v.string()),
  trading_day: opt(v.string()),
  night_opens_ts: opt(instant),
});
export type MarketSession = v.InferOutput<typeof MarketSession>;

// ---------------------------------------------------------------------------------------------
// Paper account

/** A take-profit line; one without a price that reads as a number cannot be drawn or moved. */
const TargetLine = record({ price: finite, ratio: opt(finite), armed: opt(v.boolean()) });

/**
 * A position without its size or entry price cannot be shown or acted on, so it is left out. It
 * remembers what the engine sent, for the lines written back.
 */
export const Position = remembered(
  record({
    symbol: identifier,
    name: text,
    direction: text,
    qty: finite,
    avg_price: finite,
    last_price: num,
    unrealized_pnl: num,
    unrealized_pct: num,
    code: opt(identifier),
    instrument: opt(v.string()),
    is_call: opt(v.boolean()),
    strike: opt(finite),
    expiry: opt(v.string()),
    days_left: opt(finite),
    underlying: opt(v.string()),
    mark_stale: opt(v.boolean()),
    mark_underlying: opt(num),
    entry_underlying: opt(num),
    notional: opt(finite),
    premium_paid: opt(finite),
    multiplier: opt(finite),
    stop: opt(num),
    target: opt(num),
    target_armed: opt(v.boolean()),
    /** Remembers the list sent: a list written back keeps the targets the page cannot read. */
    targets: optList(TargetLine),
    locked: opt(v.boolean()),
    pick_note: opt(v.string()),
    rule_id: opt(identifier),
    spikes_blocked: opt(finite),
  }),
);
export type Position = v.InferOutput<typeof Position>;

/** A position's identity: its contract code, else its symbol. */
export const positionKey = (p: Position): string => p.code || p.symbol;

/** The stop as the engine sent it, one the page reads as none included; null when it sent none. */
export function sentStop(p: Position): unknown {
  const sent = sentFor(p);
  return isPlainObject(sent) && sent.stop !== undefined ? sent.stop : (p.stop ?? null);
}

/**
 * The targets of a position that the page could not read, exactly as the engine sent them: a
 * list of targets sent back carries them, so that an edit of another target does not delete them.
 */
export function unreadTargets(p: Position): unknown[] {
  const sent = sentFor(p);
  const targets = isPlainObject(sent) ? sent.targets : undefined;
  return Array.isArray(targets) ? targets.filter((x) => !v.is(TargetLine, x)) : [];
}

const waitingEntries = { code: identifier, line: finite };

/**
 * A line the engine waits on before it acts, as its text needs it: a pierced line with its label
 * and the bars seen and needed, or one waiting for a pull-back with its price alone. An entry
 * without them is left out, so the list never reads "undefined".
 */
export const PendingLine = v.union([
  record({ ...waitingEntries, state: v.string(), span: finite, need: finite, label: v.string() }),
  record({
    ...waitingEntries,
    state: v.literal("pullback"),
    span: opt(finite),
    need: opt(finite),
    label: opt(v.string()),
  }),
]);
export type PendingLine = v.InferOutput<typeof PendingLine>;

export const TradeSnapshot = record({
  live: flag,
  cash: num,
  equity: num,
  position_value: num,
  unrealized_pnl: num,
  realized_pnl_today: num,
  realized_pnl_total: num,
  /** A snapshot without its list of positions says nothing of them: it does not read as flat. */
  positions: listOf(Position),
  instrument: opt(v.string()),
  available: opt(finite),
  margin_used: opt(finite),
  risk_degree: opt(finite),
  premium_cap_pct: opt(finite),
  premium_cap: opt(finite),
  premium_used: opt(finite),
  premium_room: opt(finite),
  today: opt(record({ basis: text, pnl: num, realized: num, unrealized: num, prev_day: num })),
  pending: opt(list(PendingLine)),
  line_guard: opt(record({ confirm_bars: num, buffer_pct: num })),
});
export type TradeSnapshot = v.InferOutput<typeof TradeSnapshot>;

// ---------------------------------------------------------------------------------------------
// News

export type NewsCategory = "energy" | "metals" | "macro" | "tech" | "finance" | "general";

export const NewsItem = record({
  id: identifier,
  title: text,
  source: text,
  channel: text,
  category: text,
  published_at: time,
  body: text,
  symbols: opt(list(v.string())),
  importance: opt(finite),
  also_on: opt(list(v.string())),
});
export type NewsItem = v.InferOutput<typeof NewsItem>;

export const NewsCluster = record({
  category: v.string(),
  label: text,
  relevance: text,
  relevance_kind: text,
  /** null when the engine gives no count: not "nothing unread". */
  unread: wholeCountOrNull,
  items: list(NewsItem),
  /** Only a whole number is a total: paging counts down to it, and would never reach a fraction. */
  total: opt(wholeValue),
});
export type NewsCluster = v.InferOutput<typeof NewsCluster>;

export const NewsSource = record({
  source: v.string(),
  label: text,
  ok: flag,
  /** null when the engine gives no figure: not a round that fetched nothing. */
  fetched: wholeCountOrNull,
  fresh: wholeCountOrNull,
  duration_ms: num,
  error: textOrNull,
  /** Drawn as it comes ("连续 n 轮"): one too large to hold would read "1e+308". */
  fail_streak: wholeCount,
  stale: flag,
});
export type NewsSource = v.InferOutput<typeof NewsSource>;

export const NewsDigest = record({
  clusters: list(NewsCluster),
  hotspots: list(record({ title: v.string(), heat: countOrNull, source: text })),
  keyword_hits: list(record({ keyword: v.string(), count: wholeCountOrNull })),
  read_later: list(NewsItem),
  /** Absent from an engine that does not report its sources' health: not "no sources". */
  sources: optList(NewsSource),
  generated_at: time,
  note: opt(v.string()),
});
export type NewsDigest = v.InferOutput<typeof NewsDigest>;

/** Remembers what the engine sent, for its `id` as it goes back in a toggle (`sentId`). */
export const Subscription = remembered(
  record({
    id: identifier,
    label: text,
    kind: text,
    enabled: flag,
    /** Drawn as it comes on the badge: one too large to hold would read "1e+308". */
    unread: wholeCount,
  }),
);
export type Subscription = v.InferOutput<typeof Subscription>;

export const BriefIssue = record({
  code: text,
  text: text,
  symbol: opt(identifier),
  rule_id: opt(identifier),
  feed: opt(v.string()),
  lag_s: opt(finite),
  age_s: opt(finite),
  last_error: opt(v.string()),
});
export type BriefIssue = v.InferOutput<typeof BriefIssue>;

export const BriefItem = record({
  /** "trade", "research" or "content". */
  domain: text,
  title: text,
  detail: text,
  href: opt(v.string()),
  urgent: opt(v.boolean()),
  issues: opt(list(BriefIssue)),
});
export type BriefItem = v.InferOutput<typeof BriefItem>;

export const MorningBrief = record({
  greeting: text,
  /** null when the engine did not say: the brief then shows no time. */
  generated_at: time,
  items: list(BriefItem),
});
export type MorningBrief = v.InferOutput<typeof MorningBrief>;

// ---------------------------------------------------------------------------------------------
// Screeners

export const ScreenCondition = record({
  indicator: text,
  op: v.picklist(["gt", "lt"]),
  threshold: num,
  timeframe: text,
});
export type ScreenCondition = v.InferOutput<typeof ScreenCondition>;

export const ScreenFilter = record({
  id: identifier,
  name: text,
  builtin: flag,
  enabled: flag,
  conditions: list(ScreenCondition),
  push: list(v.string()),
});
export type ScreenFilter = v.InferOutput<typeof ScreenFilter>;

/** Keeps its further columns, which particular screener views read. */
export const ScreenRow = looseRecord({
  symbol: identifier,
  name: text,
  direction: text,
  metric: text,
  metric_pct: opt(finite),
  reason: text,
  filter_id: identifierText,
  trading_day: text,
  kind: opt(v.string()),
});
export type ScreenRow = v.InferOutput<typeof ScreenRow>;
