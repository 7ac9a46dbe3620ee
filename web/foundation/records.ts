// The engine's shared JSON records as the pages read them. Keys are the engine's own; times are
// Unix seconds. Nothing here is validated at run time: a missing field reads as absent.

import { colors } from "./theme";

export type Direction = "long" | "short" | "neutral";

// ---------------------------------------------------------------------------------------------
// Current user and health

/** One flag per permission, each 0 or 1. */
export interface Permissions {
  rules: number;
  paper: number;
  ai: number;
  capital: number;
}

export interface BookSummary {
  equity: number | null;
  initial_cash: number;
  positions: number;
  live: boolean;
}

export interface CurrentUser {
  uid: string | null;
  username: string;
  role: string;
  is_admin: boolean;
  perms: Permissions;
  labels: Record<string, unknown>;
  book?: BookSummary | null;
}

export interface FeedHealth {
  name: string;
  connected: boolean;
  reconnects: number;
  gaps: number;
  backfills: number;
  last_error: string;
}

export interface SymbolHealth {
  symbol: string;
  last_close_ts: number;
  lag_s: number;
  bars_seen: number;
  in_session: boolean;
  stale: boolean;
  idle: boolean;
  expired: boolean;
  dormant: boolean;
  suspect: boolean;
  recent_volume: number;
  gaps: { from: number; to: number }[];
  note?: { reason: string; expires_at: number };
  quality_note?: string;
  quarantine_cut?: number;
}

/** Which login methods the engine accepts. */
export interface EngineAuth {
  password: boolean;
  token: boolean;
}

export interface HealthReport {
  live: boolean;
  healthy: boolean;
  note?: string;
  now_ts: number;
  started_at: number;
  uptime_s: number;
  problems: string[];
  signals_fired: number;
  bar_errors: number;
  total_gaps: number;
  sse_subscribers: number;
  sse_dropped: number;
  feeds: FeedHealth[];
  symbols: SymbolHealth[];
  auth?: EngineAuth;
}

export interface SilentRule {
  rule_id: string;
  symbol: string;
  last_fired_at: number;
  quiet_h: number;
  note: string;
}

export interface EngineStatus {
  alive: boolean;
  last_beat: number;
  enabled_rules: number;
  silent_rules: SilentRule[];
}

// ---------------------------------------------------------------------------------------------
// Rule chains and signals

export type ChainPhase = "idle" | "progressing" | "armed" | "fired" | "cooldown" | "expired";

export interface ChainStep {
  role: string;
  timeframe: string;
  mode: string;
  within: number;
  when: string;
  done: boolean;
  /** null while undecided. */
  satisfied: boolean | null;
  last_ts: number | null;
}

export interface RuleChain {
  symbol: string;
  rule_id: string;
  /** Usually a `ChainPhase`; the engine may add phases this page does not know. */
  phase: ChainPhase | (string & {});
  stage: number;
  chain_len: number;
  ttl_left: number;
  ttl_bars: number;
  armed_at: number | null;
  cooldown_until: number | null;
  cooldown_s: number;
  last_fired_ts: number | null;
  steps: ChainStep[];
}

export interface ChainsReply {
  live: boolean;
  chains: RuleChain[];
}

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

export interface Signal {
  rule_id: string;
  symbol: string;
  direction: Direction | (string & {});
  timeframe: string;
  fired_at: number;
  trigger_price: number;
  dedup_key: string;
  context: Record<string, number | null>;
  role_bars?: Record<string, number>;
  tentative?: boolean;
  priority: string;
  trading_day?: string;
  /** Absent means unread. */
  read?: boolean;
}

export interface SignalPage {
  total: number;
  offset: number;
  limit: number;
  has_older: boolean;
  signals: Signal[];
  first_at: number | null;
  last_at: number | null;
  unread?: number;
}

export interface SignalFilters {
  rule_id?: string;
  symbol?: string;
  since?: number;
  until?: number;
  offset?: number;
}

// ---------------------------------------------------------------------------------------------
// Market data

export interface SymbolInfo {
  uid: string;
  code: string;
  name: string;
  py: string;
  exchange: string;
  is_continuous: boolean;
  price_tick?: number;
}

export interface MetaInfo {
  live: boolean;
  now_ts: number;
  symbols: SymbolInfo[];
  timeframes: string[];
}

export interface Bar {
  close_ts: number;
  open_ts?: number;
  open: number;
  high: number;
  low: number;
  close: number;
  volume: number;
  trading_day: string;
}

export interface BarSeries {
  label: string;
  values: (number | null)[];
}

export interface MacdSeries {
  label: string;
  dif: (number | null)[];
  dea: (number | null)[];
  hist: (number | null)[];
}

export interface BarsResponse {
  symbol: string;
  timeframe: string;
  total: number;
  bars: Bar[];
  ma: BarSeries[];
  vma: BarSeries[];
  ref_ma: BarSeries[];
  macd: MacdSeries | null;
  quality?: { ok: boolean; reason: string };
}

/** Engine-computed series asked for with the bars; empty texts ask for nothing. */
export interface BarSeriesRequest {
  ma?: string;
  vma?: string;
  ref_ma?: string;
  macd?: string;
}

export interface MarketSession {
  state: "open" | "break" | "holiday" | "unknown" | (string & {});
  label: string;
  scope: string;
  note: string;
  next_change_in_s?: number;
  next_label?: string;
  trading_day?: string;
  night_opens_ts?: number;
}

// ---------------------------------------------------------------------------------------------
// Paper account

export interface Position {
  symbol: string;
  name: string;
  direction: "long" | "short" | (string & {});
  qty: number;
  avg_price: number;
  last_price: number | null;
  unrealized_pnl: number | null;
  unrealized_pct: number | null;
  code?: string;
  instrument?: string;
  is_call?: boolean;
  strike?: number;
  expiry?: string;
  days_left?: number;
  underlying?: string;
  mark_stale?: boolean;
  mark_underlying?: number | null;
  entry_underlying?: number | null;
  notional?: number;
  premium_paid?: number;
  multiplier?: number;
  stop?: number | null;
  target?: number | null;
  target_armed?: boolean;
  targets?: unknown[];
  locked?: boolean;
  pick_note?: string;
  rule_id?: string;
  spikes_blocked?: number;
}

export interface TradeSnapshot {
  live: boolean;
  cash: number;
  equity: number;
  position_value: number;
  unrealized_pnl: number;
  realized_pnl_today: number;
  realized_pnl_total: number;
  positions: Position[];
  instrument?: "option" | "futures" | (string & {});
  available?: number;
  margin_used?: number;
  risk_degree?: number;
  premium_cap_pct?: number;
  premium_cap?: number;
  premium_used?: number;
  premium_room?: number;
  today?: {
    basis: string;
    pnl: number;
    realized: number;
    unrealized: number;
    prev_day: number;
  };
  pending?: unknown[];
  line_guard?: { confirm_bars: number; buffer_pct: number };
}

// ---------------------------------------------------------------------------------------------
// News

export type NewsCategory = "energy" | "metals" | "macro" | "tech" | "finance" | "general";

export interface NewsItem {
  id: string;
  title: string;
  source: string;
  channel: string;
  category: NewsCategory | (string & {});
  published_at: number;
  body: string;
  symbols?: string[];
  importance?: number;
  also_on?: string[];
}

export interface NewsCluster {
  category: string;
  label: string;
  relevance: string;
  relevance_kind: "rule" | "llm" | (string & {});
  unread: number;
  items: NewsItem[];
  total?: number;
}

export interface NewsSource {
  source: string;
  label: string;
  ok: boolean;
  fetched: number;
  fresh: number;
  duration_ms: number;
  error: string | null;
  fail_streak: number;
  stale: boolean;
}

export interface NewsDigest {
  clusters: NewsCluster[];
  hotspots: { title: string; heat: number; source: string }[];
  keyword_hits: { keyword: string; count: number }[];
  read_later: NewsItem[];
  sources?: NewsSource[];
  generated_at: number;
  note?: string;
}

export interface Subscription {
  id: string;
  label: string;
  kind: "category" | "channel" | (string & {});
  enabled: boolean;
  unread: number;
}

export interface BriefIssue {
  code: string;
  text: string;
  symbol?: string;
  rule_id?: string;
  feed?: string;
  lag_s?: number;
  age_s?: number;
  last_error?: string;
}

export interface BriefItem {
  domain: "trade" | "research" | "content" | (string & {});
  title: string;
  detail: string;
  href?: string;
  urgent?: boolean;
  issues?: BriefIssue[];
}

export interface MorningBrief {
  greeting: string;
  generated_at: number;
  items: BriefItem[];
}

// ---------------------------------------------------------------------------------------------
// Screeners

export interface ScreenCondition {
  indicator: string;
  op: "gt" | "lt";
  threshold: number;
  timeframe: string;
}

export interface ScreenFilter {
  id: string;
  name: string;
  builtin: boolean;
  enabled: boolean;
  conditions: ScreenCondition[];
  push: string[];
}

export interface ScreenRow {
  symbol: string;
  name: string;
  direction: Direction | (string & {});
  metric: string;
  metric_pct?: number;
  reason: string;
  filter_id: string;
  trading_day: string;
  kind?: "monitored" | (string & {});
  /** Further columns read by particular screener views. */
  [column: string]: unknown;
}
