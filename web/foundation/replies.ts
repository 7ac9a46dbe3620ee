// Replies of the engine operations that belong to one page area each, each declared as the
// decoder that reads it at the edge (api.ts). Only the fields the pages read are named.

import * as v from "valibot";
import {
  count,
  wholeCount,
  wholeCountOrNull,
  countOrNull,
  dict,
  finite,
  flag,
  identifier,
  identifierText,
  instant,
  list,
  listOf,
  looseRecord,
  maybe,
  num,
  oneOf,
  opt,
  optRememberedList,
  record,
  remembered,
  series,
  text,
  textOrNull,
  time,
} from "./decode";
import { BookSummary, NewsItem, ScreenRow, Subscription, TradeSnapshot } from "./records";

/** One daily candle of the research replies; a price the engine lacks is null. One without its
 * day cannot be placed, so it is left out. */
export const DailyBar = record({ d: v.string(), o: num, h: num, l: num, c: num });
export type DailyBar = v.InferOutput<typeof DailyBar>;

/** Daily bars and the moving averages drawn against them by position. */
const dailyBars = {
  bars: v.fallback(v.array(v.unknown()), () => []),
  ma5: series,
  ma10: series,
  ma20: series,
};

interface RawDaily {
  bars: unknown[];
  ma5: (number | null)[];
  ma10: (number | null)[];
  ma20: (number | null)[];
}

/** Decodes the bars; where one is left out, so is each average's value at its place. */
function alignDaily<R extends RawDaily>(reply: R): Omit<R, "bars"> & { bars: DailyBar[] } {
  const decoded = reply.bars.map((x) => v.safeParse(DailyBar, x));
  const keep = <T>(values: T[]) => values.filter((_, i) => decoded[i]?.success ?? true);
  return {
    ...reply,
    bars: decoded.flatMap((r) => (r.success ? [r.output] : [])),
    ma5: keep(reply.ma5),
    ma10: keep(reply.ma10),
    ma20: keep(reply.ma20),
  };
}

const ok = flag;

// ---------------------------------------------------------------------------------------------
// Accounts

// An account goes back to the engine when the administrator saves it: what the engine sent is
// remembered for the fields the drawer could not read.
export const Account = remembered(
  record({
    uid: identifier,
    username: text,
    is_admin: flag,
    disabled: flag,
    created_at: time,
    last_login_at: time,
    perms: v.fallback(
      record({ rules: opt(finite), paper: opt(finite), ai: opt(finite), capital: opt(finite) }),
      () => ({}),
    ),
    book: maybe(BookSummary),
    initial_cash_setting: opt(finite),
  }),
);
export type Account = v.InferOutput<typeof Account>;

// The list is the whole answer: one without it (an error in a 2xx, say) is no list of accounts,
// not an empty one.
export const AccountsReply = record({ users: listOf(Account) });
export type AccountsReply = v.InferOutput<typeof AccountsReply>;

/**
 * Reply of an account write (create, edit, capital reset, delete). Its content is not read, but
 * the engine may say in a 2xx reply that it did not do it: `ok` false, with its reason in
 * `error`. Any other reply reads as empty: done.
 */
export const AccountWriteReply = v.fallback(
  record({ ok: opt(v.boolean()), error: opt(v.string()) }),
  () => ({}),
);
export type AccountWriteReply = v.InferOutput<typeof AccountWriteReply>;

/**
 * Reply of a password change: a fresh token for this device, when the engine gives one; `ok`
 * false and its reason in `error` when the engine says in a 2xx reply that it changed nothing.
 */
export const PasswordReply = looseRecord({
  token: opt(v.string()),
  ok: opt(v.boolean()),
  error: opt(v.string()),
});
export type PasswordReply = v.InferOutput<typeof PasswordReply>;

export const ArchivesReply = record({ archives: list(looseRecord({})) });
export type ArchivesReply = v.InferOutput<typeof ArchivesReply>;

// ---------------------------------------------------------------------------------------------
// Watch grid and chart

/** Remembers what the engine sent, for its `symbol` as it goes back in a pin (`sentId`). */
export const WatchEntry = remembered(
  record({
    symbol: identifier,
    dedup_key: opt(identifier),
    direction: text,
    pinned: flag,
    known: flag,
    watched: flag,
    rule_id: opt(identifier),
    fired_at: time,
  }),
);
export type WatchEntry = v.InferOutput<typeof WatchEntry>;

export const WatchMarket = record({
  key: v.string(),
  label: text,
  entries: list(WatchEntry),
  pinned_over_slots: wholeCount,
});
export type WatchMarket = v.InferOutput<typeof WatchMarket>;

export const Watchlist = record({
  /** How many tiles the grid draws; anything but a sensible whole number reads as 9. */
  slots: v.fallback(v.pipe(v.number(), v.integer(), v.minValue(1), v.maxValue(60)), 9),
  markets: list(WatchMarket),
});
export type Watchlist = v.InferOutput<typeof Watchlist>;

export const PinReply = looseRecord({ removed: opt(v.unknown()), watched: opt(v.boolean()) });
export type PinReply = v.InferOutput<typeof PinReply>;

export const IntradayPoint = record({ ts: instant, price: finite, avg: num });
export type IntradayPoint = v.InferOutput<typeof IntradayPoint>;

export const IntradayResponse = record({
  symbol: identifierText,
  trading_day: textOrNull,
  multiplier: v.fallback(v.pipe(finite, v.gtValue(0)), 1),
  points: list(IntradayPoint),
});
export type IntradayResponse = v.InferOutput<typeof IntradayResponse>;

export const SignalMarker = record({
  bucket_ts: instant,
  trigger_price: finite,
  direction: text,
  dedup_key: identifierText,
  count: opt(finite),
  members: opt(list(record({ dedup_key: identifierText, trigger_price: finite }))),
  box: opt(record({ high: finite, low: finite, from_ts: instant, to_ts: instant })),
});
export type SignalMarker = v.InferOutput<typeof SignalMarker>;

export const FillMarker = record({
  kind: text,
  bucket_ts: instant,
  price: finite,
  signal_key: identifierText,
});
export type FillMarker = v.InferOutput<typeof FillMarker>;

const TradePoint = record({ bucket_ts: instant, price: finite });

/** A round trip without a readable entry cannot be drawn, so it is left out. */
export const TradeSpan = record({
  entry: TradePoint,
  exit: maybe(TradePoint),
  pnl_pct: num,
  signal_key: identifierText,
  open: flag,
});
export type TradeSpan = v.InferOutput<typeof TradeSpan>;

export const MarkerSet = record({
  symbol: identifierText,
  timeframe: text,
  signals: count,
  markers: list(SignalMarker),
  fills: list(FillMarker),
  trades: list(TradeSpan),
  dropped: list(v.unknown()),
});
export type MarkerSet = v.InferOutput<typeof MarkerSet>;

/** Implied-volatility history: daily bars whose close is the volatility. */
export const VixSeries = record({
  ok,
  bars: list(looseRecord({ close: finite })),
  error: opt(v.string()),
});
export type VixSeries = v.InferOutput<typeof VixSeries>;

// ---------------------------------------------------------------------------------------------
// Paper account

/** Reply of a position action (lock, lines, add, close): done only where it says `ok` true. */
export const PositionActionResult = record({
  ok,
  error: opt(v.string()),
  trade: opt(TradeSnapshot),
  warning: opt(v.string()),
  fill: opt(record({ qty: finite, price: finite, fee: finite })),
});
export type PositionActionResult = v.InferOutput<typeof PositionActionResult>;

/**
 * A reply without a readable `closed` counts the positions its results say were closed, rather
 * than reading as none closed.
 */
export const CloseAllResult = v.pipe(
  record({
    trade: opt(TradeSnapshot),
    closed: countOrNull,
    skipped: list(v.unknown()),
    results: list(record({ ok, code: identifierText, error: opt(v.string()) })),
    error: opt(v.string()),
  }),
  v.transform((reply) => ({
    ...reply,
    closed: reply.closed ?? reply.results.filter((r) => r.ok).length,
  })),
);
export type CloseAllResult = v.InferOutput<typeof CloseAllResult>;

const recordId = v.union([v.string(), finite]);

export const Fill = record({
  id: recordId,
  ts: time,
  symbol: identifierText,
  instrument: text,
  kind: text,
  side: text,
  qty: num,
  price: num,
  price_basis: opt(v.string()),
  fee: num,
  realized: num,
  rule_id: opt(identifier),
  signal_key: opt(identifier),
});
export type Fill = v.InferOutput<typeof Fill>;

export const FillsReply = record({ total_fills: count, fills: list(Fill) });
export type FillsReply = v.InferOutput<typeof FillsReply>;

/** Paper statistics over closed round trips; any figure may be missing (null). */
export const PaperStats = record({
  closed_trades: wholeCount,
  instrument: opt(v.string()),
  win_rate: num,
  profit_factor: num,
  payoff: num,
  expectancy: num,
  net_pnl: num,
  gross_pnl: num,
  total_fees: num,
  fee_share: num,
  avg_r: num,
  r_kind: opt(v.string()),
  avg_return: num,
  avg_premium: num,
  total_premium: num,
  premium_return: num,
  avg_win: num,
  avg_loss: num,
  largest_win: num,
  largest_loss: num,
  std_pnl: num,
  sharpe: num,
  daily_vol: num,
  trading_days: wholeCount,
  sharpe_note: text,
  best_day: num,
  worst_day: num,
  /** "equity" or "closed". */
  drawdown_basis: v.fallback(v.string(), "closed"),
  max_drawdown: num,
  exit_mix: dict(finite),
  target_rate: num,
  stop_rate: num,
  early_rate: num,
  expiry_rate: num,
});
export type PaperStats = v.InferOutput<typeof PaperStats>;

/** Statistics of no trades at all: what an unreadable `stats` reads as. */
export const emptyPaperStats = (): PaperStats => v.parse(PaperStats, {});

export const RuleStats = record({
  key: identifierText,
  rule_id: identifierText,
  thin: flag,
  closed_trades: wholeCount,
  win_rate: num,
  avg_r: num,
  r_kind: opt(v.string()),
  net_pnl: num,
});
export type RuleStats = v.InferOutput<typeof RuleStats>;

export const SymbolStats = record({
  symbol: identifierText,
  instrument: text,
  closed_trades: wholeCount,
  wins: wholeCount,
  losses: wholeCount,
  win_rate: num,
  total_fees: num,
  net_pnl: num,
  avg_r: num,
  r_kind: opt(v.string()),
});
export type SymbolStats = v.InferOutput<typeof SymbolStats>;

export const LedgerCheck = record({
  suspicious: flag,
  missing_closes: list(record({ symbol: identifierText })),
  short_positions: list(
    record({ symbol: identifierText, missing_qty: num, opened: num, closed: num, held: num }),
  ),
  account_realized: num,
  flow_realized: num,
  diff: num,
});
export type LedgerCheck = v.InferOutput<typeof LedgerCheck>;

export const PaperReport = record({
  live: flag,
  fills: list(Fill),
  total_fills: count,
  trades: list(v.unknown()),
  stats: v.fallback(PaperStats, emptyPaperStats),
  by_instrument: list(v.unknown()),
  by_rule: list(RuleStats),
  by_symbol: list(SymbolStats),
  equity_curve: list(record({ ts: instant, equity: finite })),
  equity_daily: list(record({ day: v.string(), equity: finite })),
  initial_cash: num,
  summary: opt(record({ unrealized_pnl: num })),
  ledger: opt(LedgerCheck),
});
export type PaperReport = v.InferOutput<typeof PaperReport>;

export interface PaperQuery {
  days?: number;
  symbol?: string;
  rule_id?: string;
  closed_only?: boolean;
  instrument?: string;
  limit?: number;
}

export const TradeLogEntry = record({
  id: recordId,
  ts: time,
  first_ts: time,
  count: wholeCount,
  /** "fill", "reject", "fail" or "skip". */
  result: text,
  result_label: text,
  /** "red", "amber", "gray" or "green". */
  tone: text,
  kind_label: text,
  symbol: identifierText,
  code: identifierText,
  source: text,
  reason: text,
  reason_label: text,
  detail: text,
  metrics: dict(finite),
});
export type TradeLogEntry = v.InferOutput<typeof TradeLogEntry>;

export const TradeLogStats = record({
  rejected_today: wholeCount,
  signals_today: wholeCount,
  filled_today: wholeCount,
  top_reason: maybe(record({ label: text, count: wholeCount, share: num })),
  keep_days: wholeCount,
  log_total: wholeCount,
  reasons: list(record({ reason: text, label: text, count: wholeCount })),
});
export type TradeLogStats = v.InferOutput<typeof TradeLogStats>;

export const TradeLogPage = record({
  ok,
  since: time,
  rows: list(TradeLogEntry),
  total: wholeCount,
  stats: maybe(TradeLogStats),
  detail: text,
});
export type TradeLogPage = v.InferOutput<typeof TradeLogPage>;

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

export const ScreenResult = record({
  filter_id: text,
  rows: list(ScreenRow),
  basis: opt(v.string()),
  note: opt(v.string()),
  products: opt(list(ScreenRow)),
  products_note: opt(v.string()),
});
export type ScreenResult = v.InferOutput<typeof ScreenResult>;

export const EventActual = record({ status: text, text, source: text });
export type EventActual = v.InferOutput<typeof EventActual>;

export const CalendarEvent = record({
  at: v.union([instant, v.string()]),
  at_cn: text,
  title: text,
  kind: text,
  importance: text,
  passed: flag,
  actual: opt(EventActual),
  products: list(v.string()),
  note: text,
});
export type CalendarEvent = v.InferOutput<typeof CalendarEvent>;

export const CalendarReply = record({ events: list(CalendarEvent), note: opt(v.string()) });
export type CalendarReply = v.InferOutput<typeof CalendarReply>;

export const ClusterPage = record({
  category: text,
  total: count,
  offset: count,
  limit: count,
  items: list(NewsItem),
});
export type ClusterPage = v.InferOutput<typeof ClusterPage>;

/**
 * Reply of a subscription toggle: the new list of subscriptions. An engine that says only `ok`
 * true has switched it without sending the list, as with no body: null. `ok` false, or anything
 * else, does not decode.
 */
export const SubscriptionToggleReply = v.union([
  listOf(Subscription),
  v.pipe(
    record({ ok: v.literal(true) }),
    v.transform((): null => null),
  ),
]);
export type SubscriptionToggleReply = v.InferOutput<typeof SubscriptionToggleReply>;

// ---------------------------------------------------------------------------------------------
// Preferences, storage and chat sessions

// The preferences and the spread definitions go back to the engine whole, and other clients
// share them: keys this page does not name are kept, so that a save does not erase them, and
// what the engine sent is remembered too, for the fields the page could not read.
export const QuietHours = looseRecord({ enabled: flag, start: text, end: text });
export type QuietHours = v.InferOutput<typeof QuietHours>;

export const Prefs = remembered(
  looseRecord({
    /** "all" or "watched". */
    alert_scope: text,
    alert_levels: list(v.string()),
    quiet_hours: v.fallback(QuietHours, () => ({ enabled: false, start: "", end: "" })),
    /** "none", "high" or "all". */
    quiet_allow: text,
    /** "unread", "dot" or "off". */
    badge_mode: text,
    order_amount: num,
    max_total_premium_pct: num,
  }),
);
export type Prefs = v.InferOutput<typeof Prefs>;

/**
 * Reply of a save: the copy the engine stored, when it sends it back; `ok` false when the engine
 * says in a 2xx reply that it stored nothing.
 */
export const SavedPrefs = record({ prefs: opt(Prefs), ok: opt(v.boolean()) });
export type SavedPrefs = v.InferOutput<typeof SavedPrefs>;

export const PrefsReply = record({
  prefs: Prefs,
  stored: flag,
  trading: opt(looseRecord({})),
});
export type PrefsReply = v.InferOutput<typeof PrefsReply>;

/** Each figure null (or absent) when the report does not give it readably: not a 0 or a "no". */
export const StorageUsage = record({
  signals: v.fallback(record({ total: wholeCountOrNull, read: wholeCountOrNull }), () => ({
    total: null,
    read: null,
  })),
  chat_sessions: wholeCountOrNull,
  prefs_stored: opt(v.boolean()),
});
export type StorageUsage = v.InferOutput<typeof StorageUsage>;

export const ChatSessionInfo = record({
  id: identifier,
  title: text,
  updated_at: time,
  msg_count: wholeCount,
  device: text,
});
export type ChatSessionInfo = v.InferOutput<typeof ChatSessionInfo>;

export const ChatSessionsReply = record({ sessions: list(ChatSessionInfo), count: wholeCount });
export type ChatSessionsReply = v.InferOutput<typeof ChatSessionsReply>;

/**
 * How many entries a clean-up removed; null when the reply does not say in a count. `ok` false
 * (its reason in `error`) when the engine says in a 2xx reply that it removed nothing.
 */
export const ClearSessionsReply = record({
  deleted: wholeCountOrNull,
  ok: opt(v.boolean()),
  error: opt(v.string()),
});
export type ClearSessionsReply = v.InferOutput<typeof ClearSessionsReply>;

// ---------------------------------------------------------------------------------------------
// Research

export const CompanyLookupItem = record({
  query: text,
  ok,
  name: text,
  code: identifierText,
  market: opt(v.string()),
  note: opt(v.string()),
});
export type CompanyLookupItem = v.InferOutput<typeof CompanyLookupItem>;

export const CompanyLookup = record({ items: list(CompanyLookupItem) });
export type CompanyLookup = v.InferOutput<typeof CompanyLookup>;

export const CompanyFinancials = record({
  name: text,
  // The figures make the column: a company sent without its code is still compared, under its name.
  code: identifierText,
  market: text,
  currency: text,
  valuation: opt(
    record({
      price: opt(finite),
      pe: opt(finite),
      pb: opt(finite),
      market_cap: opt(finite),
    }),
  ),
  periods: dict(dict(v.union([finite, v.string(), v.null()]))),
  missing: list(v.string()),
});
export type CompanyFinancials = v.InferOutput<typeof CompanyFinancials>;

export const FinancialComparison = record({
  companies: list(CompanyFinancials),
  periods: list(v.string()),
  comparable_latest: opt(v.string()),
  metrics: list(record({ key: v.string(), label: text, unit: text })),
  basis: text,
  as_of: text,
  note: opt(v.string()),
  currency_note: opt(v.string()),
  report_dates: list(v.unknown()),
});
export type FinancialComparison = v.InferOutput<typeof FinancialComparison>;

export const MacroAsset = v.pipe(
  record({
    key: identifier,
    name: text,
    group: text,
    src: text,
    note: opt(v.string()),
    last: num,
    chg1: num,
    chg5: num,
    chg20: num,
    chg60: num,
    chg120: num,
    ytd: num,
    ytd_from: text,
    ytd_partial: flag,
    asof: text,
    // Drawn by position: a bad point is a gap in its place, not a day taken out.
    spark: series,
    ...dailyBars,
  }),
  v.transform(alignDaily),
);
export type MacroAsset = v.InferOutput<typeof MacroAsset>;

export const MacroBoard = record({
  assets: list(MacroAsset),
  missing: list(record({ key: text, name: text, group: text, error: text })),
  asof: text,
  counts: opt(record({ missing: wholeCount })),
});
export type MacroBoard = v.InferOutput<typeof MacroBoard>;

export const MacroBarsReply = v.pipe(record({ ok, ...dailyBars }), v.transform(alignDaily));
export type MacroBarsReply = v.InferOutput<typeof MacroBarsReply>;

/** Keeps its further fields, which the momentum view reads. */
export const CommoditySector = looseRecord({
  id: identifier,
  name: text,
  // A curve is drawn point by point against the sector's dates: a bad point is a gap in its place.
  members: list(record({ key: text, name: text, chg20: num, curve: series })),
});
export type CommoditySector = v.InferOutput<typeof CommoditySector>;

export const SectorBoard = record({ sectors: list(CommoditySector), error: opt(v.string()) });
export type SectorBoard = v.InferOutput<typeof SectorBoard>;

export const AshareSector = record({
  code: identifier,
  name: text,
  chg: num,
  main_in: num,
  up: wholeCountOrNull,
  down: wholeCountOrNull,
  price: num,
  ts: time,
});
export type AshareSector = v.InferOutput<typeof AshareSector>;

// A total the engine leaves out reads as null: the list itself then says how many there are.
export const AshareSectorsReply = record({
  ok,
  total: wholeCountOrNull,
  as_of: time,
  error: opt(v.string()),
  sectors: opt(list(AshareSector)),
});
export type AshareSectorsReply = v.InferOutput<typeof AshareSectorsReply>;

export const AshareKlineReply = record({
  ok,
  error: opt(v.string()),
  name: text,
  bars: list(DailyBar),
  source: text,
  as_of: time,
  stale: opt(v.boolean()),
});
export type AshareKlineReply = v.InferOutput<typeof AshareKlineReply>;

export const AshareStocksReply = record({
  ok,
  error: opt(v.string()),
  total: wholeCountOrNull,
  stocks: list(record({ code: identifier, name: text, price: num, chg: num, main_in: num })),
  source: text,
});
export type AshareStocksReply = v.InferOutput<typeof AshareStocksReply>;

const spreadKind = oneOf(["ratio", "spread"], "spread");

export const SpreadDef = remembered(
  looseRecord({
    id: identifier,
    name: text,
    a: text,
    b: text,
    kind: spreadKind,
    scale_a: v.fallback(finite, 1),
    note: text,
  }),
);
export type SpreadDef = v.InferOutput<typeof SpreadDef>;

export const SpreadStats = record({
  cur: num,
  chg1: num,
  chg20: num,
  chg_unit: text,
  // A window the engine does not give is not one of 0 days.
  days: countOrNull,
  mean: num,
  sd: num,
  pct: num,
  min: num,
  max: num,
});
export type SpreadStats = v.InferOutput<typeof SpreadStats>;

export const SpreadPair = v.pipe(
  record({
    id: identifier,
    name: text,
    aname: text,
    bname: text,
    kind: spreadKind,
    note: text,
    stats: v.fallback(SpreadStats, () => v.parse(SpreadStats, {})),
    ...dailyBars,
  }),
  v.transform(alignDaily),
);
export type SpreadPair = v.InferOutput<typeof SpreadPair>;

export const SpreadBoard = record({
  pairs: list(SpreadPair),
  skipped: list(record({ id: identifierText, name: text, why: text })),
  /**
   * Missing when the engine could not read its stored list: not the same as an empty list. It
   * goes back whole, so the entries this page could not read are remembered with it.
   */
  defs: optRememberedList(SpreadDef),
  /** "user" or "builtin". */
  source: opt(v.string()),
  ok: opt(v.boolean()),
  error: opt(v.string()),
  errors: opt(list(v.string())),
});
export type SpreadBoard = v.InferOutput<typeof SpreadBoard>;
