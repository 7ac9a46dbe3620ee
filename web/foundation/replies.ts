// Replies of the engine operations that belong to one page area each. Only the fields the pages
// read are named; anything else the engine sends is carried untyped.

import type {
  BookSummary,
  Direction,
  NewsItem,
  Permissions,
  ScreenRow,
  TradeSnapshot,
} from "./records";

/** One daily candle of the research replies; a price the engine lacks is null. */
export interface DailyBar {
  d: string;
  o: number | null;
  h: number | null;
  l: number | null;
  c: number | null;
}

// ---------------------------------------------------------------------------------------------
// Accounts

export interface Account {
  uid: string;
  username: string;
  is_admin: boolean;
  disabled: boolean;
  created_at: number;
  last_login_at: number | null;
  perms: Partial<Permissions>;
  book: BookSummary | null;
  initial_cash_setting?: number;
}

export interface AccountsReply {
  users: Account[];
}

export interface ArchivesReply {
  archives: unknown[];
}

// ---------------------------------------------------------------------------------------------
// Watch grid and chart

export interface WatchEntry {
  symbol: string;
  dedup_key?: string;
  direction: Direction | (string & {});
  pinned: boolean;
  known: boolean;
  watched: boolean;
  rule_id?: string;
  fired_at: number | null;
}

export interface WatchMarket {
  key: string;
  label: string;
  entries: WatchEntry[];
  pinned_over_slots: number;
}

export interface Watchlist {
  slots: number;
  markets: WatchMarket[];
}

export interface PinReply {
  removed?: unknown;
  watched?: boolean;
  [key: string]: unknown;
}

export interface IntradayPoint {
  ts: number;
  price: number;
  avg: number | null;
}

export interface IntradayResponse {
  symbol: string;
  trading_day: string | null;
  multiplier: number;
  points: IntradayPoint[];
}

export interface SignalMarker {
  bucket_ts: number;
  trigger_price: number;
  direction: Direction | (string & {});
  dedup_key: string;
  count?: number;
  members?: { dedup_key: string; trigger_price: number }[];
  box?: { high: number; low: number; from_ts: number; to_ts: number };
}

export interface FillMarker {
  kind: string;
  bucket_ts: number;
  price: number;
  signal_key: string;
}

export interface TradeSpan {
  entry: { bucket_ts: number; price: number };
  exit: { bucket_ts: number; price: number } | null;
  pnl_pct: number | null;
  signal_key: string;
  open: boolean;
}

export interface MarkerSet {
  symbol: string;
  timeframe: string;
  signals: number;
  markers: SignalMarker[];
  fills: FillMarker[];
  trades: TradeSpan[];
  dropped: unknown[];
}

/** Implied-volatility history: daily bars whose close is the volatility. */
export interface VixSeries {
  ok: boolean;
  bars: { close: number; [key: string]: unknown }[];
  error?: string;
}

// ---------------------------------------------------------------------------------------------
// Paper account

export interface PositionActionResult {
  ok: boolean;
  error?: string;
  trade?: TradeSnapshot;
  warning?: string;
  fill?: { qty: number; price: number; fee: number };
}

export interface CloseAllResult {
  trade?: TradeSnapshot;
  closed: number;
  skipped: unknown[];
  results: { ok: boolean; code: string; error?: string }[];
  error?: string;
}

export interface Fill {
  id: string | number;
  ts: number;
  symbol: string;
  instrument: string;
  kind: string;
  side: "buy" | "sell" | (string & {});
  qty: number;
  price: number;
  price_basis?: string;
  fee: number;
  realized: number | null;
  rule_id?: string;
  signal_key?: string;
}

export interface FillsReply {
  total_fills: number;
  fills: Fill[];
}

/** Paper statistics over closed round trips; any number may be null. */
export interface PaperStats {
  closed_trades: number;
  instrument?: string;
  win_rate: number | null;
  profit_factor: number | null;
  payoff: number | null;
  expectancy: number | null;
  net_pnl: number;
  gross_pnl: number;
  total_fees: number;
  fee_share: number | null;
  avg_r: number | null;
  r_kind?: string;
  avg_return: number | null;
  avg_premium: number | null;
  total_premium: number;
  premium_return: number | null;
  avg_win: number | null;
  avg_loss: number | null;
  largest_win: number | null;
  largest_loss: number | null;
  std_pnl: number | null;
  sharpe: number | null;
  daily_vol: number | null;
  trading_days: number;
  sharpe_note: string;
  best_day: number | null;
  worst_day: number | null;
  drawdown_basis: "equity" | "closed" | (string & {});
  max_drawdown: number | null;
  exit_mix: Record<string, number>;
  target_rate: number | null;
  stop_rate: number | null;
  early_rate: number | null;
  expiry_rate: number | null;
}

export interface RuleStats {
  key: string;
  rule_id: string;
  thin: boolean;
  closed_trades: number;
  win_rate: number | null;
  avg_r: number | null;
  r_kind?: string;
  net_pnl: number;
}

export interface SymbolStats {
  symbol: string;
  instrument: string;
  closed_trades: number;
  wins: number;
  losses: number;
  win_rate: number | null;
  total_fees: number;
  net_pnl: number;
  avg_r: number | null;
  r_kind?: string;
}

export interface LedgerCheck {
  suspicious: boolean;
  missing_closes: { symbol: string }[];
  short_positions: {
    symbol: string;
    missing_qty: number;
    opened: number;
    closed: number;
    held: number;
  }[];
  account_realized: number;
  flow_realized: number;
  diff: number;
}

export interface PaperReport {
  live: boolean;
  fills: Fill[];
  total_fills: number;
  trades: unknown[];
  stats: PaperStats;
  by_instrument: unknown[];
  by_rule: RuleStats[];
  by_symbol: SymbolStats[];
  equity_curve: { ts: number; equity: number }[];
  equity_daily: { day: string; equity: number }[];
  initial_cash: number;
  summary?: { unrealized_pnl: number };
  ledger?: LedgerCheck;
}

export interface PaperQuery {
  days?: number;
  symbol?: string;
  rule_id?: string;
  closed_only?: boolean;
  instrument?: string;
  limit?: number;
}

export interface TradeLogEntry {
  id: string | number;
  ts: number;
  first_ts: number;
  count: number;
  result: "fill" | "reject" | "fail" | "skip" | (string & {});
  result_label: string;
  tone: "red" | "amber" | "gray" | "green" | (string & {});
  kind_label: string;
  symbol: string;
  code: string;
  source: string;
  reason: string;
  reason_label: string;
  detail: string;
  metrics: Record<string, number | undefined>;
}

export interface TradeLogStats {
  rejected_today: number;
  signals_today: number;
  filled_today: number;
  top_reason: { label: string; count: number; share: number } | null;
  keep_days: number;
  log_total: number;
  reasons: { reason: string; label: string; count: number }[];
}

export interface TradeLogPage {
  ok: boolean;
  since: number;
  rows: TradeLogEntry[];
  total: number;
  stats: TradeLogStats | null;
  detail: string;
}

export interface TradeLogQuery {
  days?: number;
  result?: string;
  kind?: string;
  reason?: string;
  symbol?: string;
  limit?: number;
}

// ---------------------------------------------------------------------------------------------
// Screeners and news

export interface ScreenResult {
  filter_id: string;
  rows: ScreenRow[];
  basis?: string;
  note?: string;
  products?: Record<string, unknown>[];
  products_note?: string;
}

export interface EventActual {
  status: string;
  text: string;
  source: string;
}

export interface CalendarEvent {
  at: number | string;
  at_cn: string;
  title: string;
  kind: string;
  importance: string;
  passed: boolean;
  actual?: EventActual;
  products: string[];
  note: string;
}

export interface CalendarReply {
  events: CalendarEvent[];
  note?: string;
}

export interface ClusterPage {
  category: string;
  total: number;
  offset: number;
  limit: number;
  items: NewsItem[];
}

// ---------------------------------------------------------------------------------------------
// Preferences, storage and chat sessions

export interface QuietHours {
  enabled: boolean;
  start: string;
  end: string;
}

export interface Prefs {
  alert_scope: "all" | "watched" | (string & {});
  alert_levels: string[];
  quiet_hours: QuietHours;
  quiet_allow: "none" | "high" | "all" | (string & {});
  badge_mode: "unread" | "dot" | "off" | (string & {});
  order_amount: number | null;
  max_total_premium_pct: number | null;
}

export interface PrefsReply {
  prefs: Prefs;
  stored: boolean;
  trading?: Record<string, unknown>;
}

export interface StorageUsage {
  signals: { total: number; read: number };
  chat_sessions: number;
  prefs_stored: boolean;
}

export interface ChatSessionInfo {
  id: string;
  title: string;
  updated_at: number;
  msg_count: number;
  device: string;
}

export interface ChatSessionsReply {
  sessions: ChatSessionInfo[];
  count: number;
}

export interface ClearSessionsReply {
  deleted: number;
}

// ---------------------------------------------------------------------------------------------
// Research

export interface CompanyLookupItem {
  query: string;
  ok: boolean;
  name: string;
  code: string;
  market?: string;
  note?: string;
}

export interface CompanyLookup {
  items: CompanyLookupItem[];
}

export interface CompanyFinancials {
  name: string;
  code: string;
  market: string;
  currency: string;
  valuation?: { price?: number; pe?: number; pb?: number; market_cap?: number };
  periods: Record<string, Record<string, number | string | null>>;
  missing: string[];
}

export interface FinancialComparison {
  companies: CompanyFinancials[];
  periods: string[];
  comparable_latest?: string;
  metrics: { key: string; label: string; unit: string }[];
  basis: string;
  as_of: string;
  note?: string;
  currency_note?: string;
  report_dates: unknown[];
}

export interface MacroAsset {
  key: string;
  name: string;
  group: string;
  src: string;
  note?: string;
  last: number;
  chg1: number | null;
  chg5: number | null;
  chg20: number | null;
  chg60: number | null;
  chg120: number | null;
  ytd: number | null;
  ytd_from: string;
  ytd_partial: boolean;
  asof: string;
  spark: number[];
  bars: DailyBar[];
  ma5: (number | null)[];
  ma10: (number | null)[];
  ma20: (number | null)[];
}

export interface MacroBoard {
  assets: MacroAsset[];
  missing: { key: string; name: string; group: string; error: string }[];
  asof: string;
  counts?: { missing: number };
}

export interface MacroBarsReply {
  ok: boolean;
  bars: DailyBar[];
  ma5: (number | null)[];
  ma10: (number | null)[];
  ma20: (number | null)[];
}

export interface CommoditySector {
  id: string;
  name: string;
  members: { key: string; name: string; chg20: number; curve: number[] }[];
  [key: string]: unknown;
}

export interface SectorBoard {
  sectors: CommoditySector[];
  error?: string;
}

export interface AshareSector {
  code: string;
  name: string;
  chg: number;
  main_in: number;
  up: number;
  down: number;
  price: number;
  ts: number;
}

export interface AshareSectorsReply {
  ok: boolean;
  total: number;
  as_of: number;
  error?: string;
  sectors?: AshareSector[];
}

export interface AshareKlineReply {
  ok: boolean;
  error?: string;
  name: string;
  bars: DailyBar[];
  source: string;
  as_of: number;
  stale?: boolean;
}

export interface AshareStocksReply {
  ok: boolean;
  error?: string;
  total: number;
  stocks: { code: string; name: string; price: number; chg: number; main_in: number }[];
  source: string;
}

export interface SpreadDef {
  id: string;
  name: string;
  a: string;
  b: string;
  kind: "ratio" | "spread";
  scale_a: number;
  note: string;
}

export interface SpreadStats {
  cur: number;
  chg1: number;
  chg20: number;
  chg_unit: string;
  days: number;
  mean: number;
  sd: number;
  pct: number;
  min: number;
  max: number;
}

export interface SpreadPair {
  id: string;
  name: string;
  aname: string;
  bname: string;
  kind: "ratio" | "spread";
  note: string;
  stats: SpreadStats;
  bars: DailyBar[];
  ma5: (number | null)[];
  ma10: (number | null)[];
  ma20: (number | null)[];
}

export interface SpreadBoard {
  pairs: SpreadPair[];
  skipped: { id: string; name: string; why: string }[];
  /** Missing when the engine could not read its stored list: not the same as an empty list. */
  defs?: SpreadDef[];
  source?: "user" | "builtin" | (string & {});
  ok?: boolean;
  error?: string;
  errors?: string[];
}
