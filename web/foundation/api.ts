import {
  authHeaders,
  clearApiError,
  getApiBase,
  hasUnsafeSegment,
  markFallback,
  markSample,
  normalizeBaseUrl,
  recordApiError,
  requestEngine,
  sendJson,
  slowTimeoutMs,
  timeoutSignal,
  type Failure,
  type Outcome,
  type SendOptions,
} from "./connection";
import * as v from "valibot";
import { decode, listOf, maybe, record, text } from "./decode";
import {
  BarsResponse,
  ChainsReply,
  CurrentUser,
  EngineAuth,
  EngineStatus,
  HealthReport,
  MarketSession,
  MetaInfo,
  MorningBrief,
  NewsDigest,
  NewsItem,
  ScreenFilter,
  SignalPage,
  Subscription,
  TradeSnapshot,
  type BarSeriesRequest,
  type RuleChain,
  type Signal,
  type SignalFilters,
} from "./records";
import {
  AccountsReply,
  AccountWriteReply,
  ArchivesReply,
  AshareKlineReply,
  AshareSectorsReply,
  AshareStocksReply,
  CalendarReply,
  ClearSessionsReply,
  CloseAllResult,
  ChatSessionsReply,
  ClusterPage,
  CompanyLookup,
  FinancialComparison,
  FillsReply,
  IntradayResponse,
  MacroBarsReply,
  MacroBoard,
  MarkerSet,
  PaperReport,
  PasswordReply,
  PinReply,
  PositionActionResult,
  PrefsReply,
  SavedPrefs,
  ScreenResult,
  SectorBoard,
  SpreadBoard,
  StorageUsage,
  SubscriptionToggleReply,
  TradeLogPage,
  VixSeries,
  Watchlist,
  type ChatSessionInfo,
  type PaperQuery,
  type PaperStats,
  type Prefs,
  type TradeLogQuery,
} from "./replies";

// ---------------------------------------------------------------------------------------------
// Replies are decoded here, once, into the records the pages read. One that cannot be read at all
// counts as a failure of its path and takes the operation's fallback.

const SHAPE_MESSAGE = "回复格式不符";

/** Fallbacks are handed out as fresh copies so that a caller's change never leaks. */
function fresh<T>(value: unknown): T {
  return structuredClone(value) as T;
}

type SampleSets = typeof import("./sampleData");

/**
 * A fresh copy of one built-in sample set. The sets are wanted only once a read has failed, so
 * they load then, off the first frame's path.
 */
async function sample<T>(pick: (sets: SampleSets) => unknown): Promise<T> {
  return fresh<T>(pick(await import("./sampleData")));
}

const misfit: Failure = { kind: "down", message: SHAPE_MESSAGE, status: 200 };

interface ReadOptions<F> {
  timeoutMs?: number;
  /** Whether the fallback handed out is built-in sample data (the banner says so while shown). */
  sample?: (fallback: F) => boolean;
}

async function settle<S extends v.GenericSchema, F>(
  path: string,
  init: RequestInit,
  schema: S,
  fallback: () => F | Promise<F>,
  options: ReadOptions<F> = {},
): Promise<v.InferOutput<S> | F> {
  const { timeoutMs, sample: isSample } = options;
  const outcome = await requestEngine(path, init, timeoutMs ? { timeoutMs } : {});
  const standIn = async (failure: Failure) => {
    const value = markFallback(await fallback(), failure);
    return isSample?.(value) ? markSample(value, path) : value;
  };
  if (!outcome.ok) return standIn(outcome.failure);
  const decoded = decode(schema, outcome.data);
  if (!decoded.ok) {
    recordApiError(path, SHAPE_MESSAGE);
    return standIn(misfit);
  }
  // Reading and decoding thousands of items fill a task of their own: the page draws them in the
  // next, so neither keeps the pointer and the keys waiting for both.
  if ((outcome.size ?? 0) >= largeReplyChars) await nextTask();
  return decoded.value;
}

/** Several hundred records: below it, reading, decoding and drawing a reply fit one short task. */
const largeReplyChars = 256 * 1024;

/** Resolves in a task of its own, after those already queued; unlike a timer's, its turn is not
 * put off in a hidden window. */
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => {
      port1.close();
      resolve();
    };
    port2.postMessage(null);
  });
}

const always = () => true;

/** A read with a fallback. */
function read<S extends v.GenericSchema>(
  path: string,
  schema: S,
  fallback: () => v.InferOutput<S> | Promise<v.InferOutput<S>>,
  options?: ReadOptions<v.InferOutput<S>>,
): Promise<v.InferOutput<S>> {
  return settle(path, { headers: authHeaders() }, schema, fallback, options);
}

/** A decoded read that answers null on any failure. */
function readOrNull<S extends v.GenericSchema>(
  path: string,
  schema: S,
  timeoutMs?: number,
): Promise<v.InferOutput<S> | null> {
  return settle(path, { headers: authHeaders() }, schema, () => null, { timeoutMs });
}

/** The reply of a write whose content no page reads: any body, or none, is fine. */
const anyReply = v.unknown();

/**
 * A write whose JSON reply, when it has one, is decoded like a read's. A 2xx without a body, or
 * with one that is not JSON, is done with nothing to say (null data); one whose JSON does not fit
 * is a failure of its own, so that a page never reads fields that are not there.
 */
async function writeExpecting<S extends v.GenericSchema>(
  path: string,
  options: SendOptions,
  schema: S,
  timeoutMs?: number,
): Promise<Outcome<v.InferOutput<S> | null>> {
  const outcome = await sendJson(path, options, timeoutMs);
  if (!outcome.ok) return outcome;
  if (outcome.data === null) return { ok: true, data: null };
  const decoded = decode(schema, outcome.data);
  if (decoded.ok) return { ok: true, data: decoded.value };
  recordApiError(path, SHAPE_MESSAGE);
  return { ok: false, failure: misfit };
}

function withJson(method: string, value: unknown): SendOptions {
  return {
    method,
    body: JSON.stringify(value),
    headers: { "Content-Type": "application/json" },
  };
}

// ---------------------------------------------------------------------------------------------
// Paths and queries. Values from outside are always percent-encoded, so a "/", "?", "&" or "#"
// in an id cannot change which request is made.

const seg = (value: string | number) => encodeURIComponent(String(value));

type QueryValue = string | number | boolean | null | undefined;

const nonEmpty = (v: QueryValue) => v !== undefined && v !== null && v !== "";
const given = (v: QueryValue) => v !== undefined && v !== null;
const nonZero = (v: QueryValue) => given(v) && v !== 0;

/** Form-encoded query (spaces as "+") of the pairs whose condition holds, in order. */
function formQuery(path: string, pairs: readonly [string, QueryValue, boolean][]): string {
  const query = new URLSearchParams();
  for (const [name, value, include] of pairs) if (include) query.append(name, String(value));
  const text = query.toString();
  return text ? `${path}?${text}` : path;
}

/** Percent-encoded query (spaces as "%20"), in order. */
function uriQuery(path: string, pairs: readonly [string, string | number][]): string {
  return `${path}?${pairs.map(([name, value]) => `${name}=${seg(value)}`).join("&")}`;
}

// ---------------------------------------------------------------------------------------------
// Fallbacks that are not plain sample sets

export const offlineUser: Readonly<CurrentUser> = Object.freeze({
  uid: null,
  username: "local",
  role: "member",
  is_admin: false,
  perms: Object.freeze({ rules: 0, paper: 0, ai: 0, capital: 0 }),
  labels: Object.freeze({}),
});

const emptyPaperStats: PaperStats = {
  closed_trades: 0,
  win_rate: null,
  profit_factor: null,
  payoff: null,
  expectancy: null,
  net_pnl: 0,
  gross_pnl: 0,
  total_fees: 0,
  fee_share: null,
  avg_r: null,
  avg_return: null,
  avg_premium: null,
  total_premium: 0,
  premium_return: null,
  avg_win: null,
  avg_loss: null,
  largest_win: null,
  largest_loss: null,
  std_pnl: null,
  sharpe: null,
  daily_vol: null,
  trading_days: 0,
  sharpe_note: "",
  best_day: null,
  worst_day: null,
  drawdown_basis: "closed",
  max_drawdown: null,
  exit_mix: {},
  target_rate: null,
  stop_rate: null,
  early_rate: null,
  expiry_rate: null,
};

function emptyPaperReport(): PaperReport {
  return {
    live: true,
    fills: [],
    total_fills: 0,
    trades: [],
    stats: fresh(emptyPaperStats),
    by_instrument: [],
    by_rule: [],
    by_symbol: [],
    equity_curve: [],
    equity_daily: [],
    initial_cash: 0,
  };
}

async function offlineTrade(): Promise<TradeSnapshot> {
  const snapshot = await sample<TradeSnapshot>((s) => s.sampleTrade);
  snapshot.live = true;
  snapshot.realized_pnl_total = snapshot.realized_pnl_today;
  return snapshot;
}

// ---------------------------------------------------------------------------------------------
// The engine client: one operation per engine request. None of them throws or rejects.

export const api = {
  // Health, account and users
  health: () =>
    read("/api/health", HealthReport, () => sample((s) => s.sampleHealth), { sample: always }),
  me: () => read("/api/me", CurrentUser, () => fresh(offlineUser)),
  accounts: () =>
    read("/api/admin/users", AccountsReply, () => ({
      users: [],
    })),
  createAccount: (fields: Record<string, unknown>) =>
    writeExpecting("/api/admin/users", withJson("POST", fields), AccountWriteReply),
  updateAccount: (uid: string, fields: Record<string, unknown>) =>
    writeExpecting(`/api/admin/users/${seg(uid)}`, withJson("PUT", fields), AccountWriteReply),
  setCapital: (uid: string, fields: Record<string, unknown>) =>
    writeExpecting(
      `/api/admin/users/${seg(uid)}/capital`,
      withJson("POST", { ...fields, confirm: true }),
      AccountWriteReply,
    ),
  setMyCapital: (fields: Record<string, unknown>) =>
    writeExpecting(
      "/api/me/capital",
      withJson("POST", { ...fields, confirm: true }),
      AccountWriteReply,
    ),
  deleteAccount: (uid: string, confirmText: string) =>
    writeExpecting(
      `/api/admin/users/${seg(uid)}`,
      withJson("DELETE", { confirm: confirmText }),
      AccountWriteReply,
    ),
  bookArchives: (uid: string) =>
    read(`/api/admin/users/${seg(uid)}/archives`, ArchivesReply, () => ({ archives: [] })),
  changeMyPassword: (fields: Record<string, unknown>) =>
    writeExpecting("/api/me/password", withJson("POST", fields), PasswordReply),

  // Rules, signals and screeners
  chains: () =>
    read(
      "/api/chains",
      ChainsReply,
      async () => ({
        live: true,
        chains: await sample<RuleChain[]>((s) => s.sampleChains),
      }),
      { sample: always },
    ),
  engine: () =>
    read("/api/workbench/engine", EngineStatus, () => sample((s) => s.sampleEngine), {
      sample: always,
    }),
  signals: (limit = 50, filters: SignalFilters = {}) =>
    read(
      formQuery("/api/signals", [
        ["limit", limit, true],
        ["rule_id", filters.rule_id, nonEmpty(filters.rule_id)],
        ["symbol", filters.symbol, nonEmpty(filters.symbol)],
        ["since", filters.since, given(filters.since)],
        ["until", filters.until, given(filters.until)],
        ["offset", filters.offset, nonZero(filters.offset)],
      ]),
      SignalPage,
      async () => ({
        total: 3,
        offset: 0,
        limit,
        has_older: false,
        signals: await sample<Signal[]>((s) => s.sampleSignals),
        first_at: null,
        last_at: null,
      }),
      { sample: always },
    ),
  // Ids in a body go as the engine sent them (`sentId`): a number stays a number.
  markSignalsRead: (keys: readonly (string | number)[]) =>
    writeExpecting("/api/workbench/signals/read", withJson("POST", { keys }), anyReply),
  markAllSignalsRead: () =>
    writeExpecting("/api/workbench/signals/read", withJson("POST", { all: true }), anyReply),
  filters: () =>
    read("/api/workbench/filters", listOf(ScreenFilter), () => sample((s) => s.sampleFilters), {
      sample: always,
    }),
  screen: (filterId: string, options: { full?: boolean } = {}) =>
    read(
      `${uriQuery("/api/workbench/screen", [["filter", filterId]])}${options.full ? "&full=1" : ""}`,
      ScreenResult,
      async () => {
        const { sampleScreenRows, sampleScreenBasis } = await import("./sampleData");
        const result: ScreenResult = {
          filter_id: filterId,
          rows: fresh(sampleScreenRows.filter((row) => row.filter_id === filterId)),
        };
        const basis = Object.hasOwn(sampleScreenBasis, filterId)
          ? sampleScreenBasis[filterId]
          : undefined;
        if (basis !== undefined) result.basis = basis;
        return result;
      },
      // A filter of the user's has no sample rows: its empty list is no sample data.
      { sample: (result) => result.rows.length > 0 },
    ),

  // Trade desk and paper account
  watchlist: () =>
    read("/api/watchlist", Watchlist, () => ({
      slots: 9,
      markets: [],
    })),
  pin: (symbol: string | number) =>
    writeExpecting("/api/watchlist/pin", withJson("POST", { symbol }), PinReply),
  unpin: (symbol: string) =>
    writeExpecting(
      uriQuery("/api/watchlist/pin", [["symbol", symbol]]),
      { method: "DELETE" },
      PinReply,
    ),
  trade: () => read("/api/workbench/trade", TradeSnapshot, offlineTrade, { sample: always }),
  fills: (limit = 200) =>
    read(uriQuery("/api/trade", [["limit", limit]]), FillsReply, () => ({
      total_fills: 0,
      fills: [],
    })),
  setPositionLines: (key: string, lines: Record<string, unknown>) =>
    writeExpecting(
      `/api/workbench/trade/positions/${seg(key)}/lines`,
      withJson("PUT", lines),
      PositionActionResult,
    ),
  setPositionLock: (key: string, locked: boolean) =>
    writeExpecting(
      `/api/workbench/trade/positions/${seg(key)}/lock`,
      withJson("POST", { locked }),
      PositionActionResult,
    ),
  addPosition: (key: string, amount: number) =>
    writeExpecting(
      `/api/workbench/trade/positions/${seg(key)}/add`,
      withJson("POST", { amount }),
      PositionActionResult,
    ),
  closePosition: (key: string, body?: { ratio?: number } & Record<string, unknown>) =>
    writeExpecting(
      `/api/workbench/trade/positions/${seg(key)}/close`,
      withJson("POST", body ?? {}),
      PositionActionResult,
    ),
  closeAllPositions: () =>
    writeExpecting(
      "/api/workbench/trade/positions/close-all",
      withJson("POST", {}),
      CloseAllResult,
      slowTimeoutMs,
    ),
  tradeLog: (options: TradeLogQuery = {}) =>
    read(
      formQuery("/api/workbench/trade-log", [
        ["days", options.days ?? 1, true],
        ["result", options.result, nonEmpty(options.result)],
        ["kind", options.kind, nonEmpty(options.kind)],
        ["reason", options.reason, nonEmpty(options.reason)],
        ["symbol", options.symbol, nonEmpty(options.symbol)],
        ["limit", options.limit ?? 300, true],
      ]),
      TradeLogPage,
      () => ({ ok: false, since: 0, rows: [], total: 0, stats: null, detail: "" }),
    ),
  paper: (options: PaperQuery = {}) =>
    read(
      formQuery("/api/trade", [
        ["days", options.days, nonZero(options.days)],
        ["symbol", options.symbol, nonEmpty(options.symbol)],
        ["rule_id", options.rule_id, nonEmpty(options.rule_id)],
        ["closed_only", "1", options.closed_only === true],
        ["instrument", options.instrument, nonEmpty(options.instrument)],
        ["limit", options.limit ?? 1000, true],
      ]),
      PaperReport,
      emptyPaperReport,
    ),

  // Market data
  bars: (symbol: string, timeframe = "1m", limit = 1500, series: BarSeriesRequest = {}) =>
    read(
      formQuery("/api/bars", [
        ["symbol", symbol, true],
        ["timeframe", timeframe, true],
        ["limit", limit, true],
        ["ma", series.ma, nonEmpty(series.ma)],
        ["vma", series.vma, nonEmpty(series.vma)],
        ["ref_ma", series.ref_ma, nonEmpty(series.ref_ma)],
        ["macd", series.macd, nonEmpty(series.macd)],
      ]),
      BarsResponse,
      () => ({ symbol, timeframe, total: 0, bars: [], ma: [], vma: [], ref_ma: [], macd: null }),
    ),
  intraday: (symbol: string) =>
    read(formQuery("/api/intraday", [["symbol", symbol, true]]), IntradayResponse, () => ({
      symbol,
      trading_day: null,
      multiplier: 1,
      points: [],
    })),
  markers: (symbol: string, timeframe = "1m") =>
    read(
      uriQuery("/api/markers", [
        ["symbol", symbol],
        ["timeframe", timeframe],
      ]),
      MarkerSet,
      () => ({ symbol, timeframe, signals: 0, markers: [], fills: [], trades: [], dropped: [] }),
    ),
  meta: () =>
    read("/api/meta", MetaInfo, () => ({
      live: false,
      now_ts: 0,
      symbols: [],
      timeframes: ["1m", "5m", "15m", "1h", "1d"],
    })),
  session: () =>
    read("/api/workbench/session?scope=commodity", MarketSession, () => ({
      state: "unknown",
      label: "时段未知",
      scope: "commodity",
      note: "会话状态取不到",
    })),

  // News
  digest: () =>
    read("/api/workbench/news/digest", NewsDigest, () => sample((s) => s.sampleDigest), {
      sample: always,
    }),
  events: () => read("/api/workbench/news/events", CalendarReply, () => ({ events: [] })),
  subscriptions: () =>
    read(
      "/api/workbench/news/subscriptions",
      listOf(Subscription),
      () => sample((s) => s.sampleSubscriptions),
      { sample: always },
    ),
  toggleSubscription: (id: string | number, enabled: boolean) =>
    writeExpecting(
      "/api/workbench/news/subscriptions/toggle",
      withJson("POST", { id, enabled }),
      SubscriptionToggleReply,
    ),
  markNewsRead: (uids: readonly string[]) =>
    writeExpecting("/api/workbench/news/read", withJson("POST", { uids }), anyReply),
  markAllNewsRead: () =>
    writeExpecting("/api/workbench/news/read", withJson("POST", { all: true }), anyReply),
  clusterItems: (category: string, offset = 0, limit = 40) =>
    read(
      uriQuery("/api/workbench/news/cluster", [
        ["category", category],
        ["offset", offset],
        ["limit", limit],
      ]),
      ClusterPage,
      () => ({ category, total: 0, offset, limit, items: [] }),
    ),
  newsItem: (id: string) => fetchNewsItem(id),
  morning: () =>
    read("/api/workbench/digest", MorningBrief, () => sample((s) => s.sampleMorningBrief), {
      timeoutMs: slowTimeoutMs,
      sample: always,
    }),

  // Preferences and storage
  prefs: () => readOrNull("/api/workbench/prefs", PrefsReply),
  savePrefs: (prefs: Readonly<Record<keyof Prefs, unknown>>) =>
    writeExpecting("/api/workbench/prefs", withJson("PUT", prefs), SavedPrefs),
  storage: () => readOrNull("/api/workbench/storage", StorageUsage),

  // Chat sessions kept by the engine
  chatSessions: () => readOrNull("/api/workbench/chat/sessions", ChatSessionsReply),
  saveChatSession: (session: ChatSessionInfo) =>
    writeExpecting("/api/workbench/chat/sessions", withJson("POST", session), anyReply),
  deleteChatSession: (id: string) =>
    writeExpecting(`/api/workbench/chat/sessions/${seg(id)}`, { method: "DELETE" }, anyReply),
  clearChatSessions: () =>
    writeExpecting("/api/workbench/chat/sessions", { method: "DELETE" }, ClearSessionsReply),

  // Research data
  resolveFinancials: (terms: readonly string[]) =>
    read(
      uriQuery("/api/workbench/financials/resolve", [["terms", terms.join(",")]]),
      CompanyLookup,
      () => ({ items: [] }),
    ),
  financials: (codes: readonly string[], periods = 8) =>
    read(
      uriQuery("/api/workbench/financials", [
        ["codes", codes.join(",")],
        ["periods", periods],
      ]),
      FinancialComparison,
      () => ({
        companies: [],
        periods: [],
        report_dates: [],
        metrics: [],
        basis: "",
        as_of: "",
        note: "拿不到财报接口（后端未启动，或界面处于样本数据模式）",
      }),
      { timeoutMs: slowTimeoutMs },
    ),
  macro: (force = false) =>
    readOrNull(`/api/workbench/macro${force ? "?force=true" : ""}`, MacroBoard, slowTimeoutMs),
  vix: (uid: string, limit = 130) =>
    readOrNull(
      uriQuery("/api/workbench/vix", [
        ["uid", uid],
        ["limit", limit],
      ]),
      VixSeries,
    ),
  macroBars: (key: string) =>
    readOrNull(uriQuery("/api/workbench/macro/bars", [["key", key]]), MacroBarsReply),
  sectors: () => readOrNull("/api/workbench/sectors", SectorBoard),
  ashareSectors: (kind: "industry" | "concept" = "industry") =>
    readOrNull(uriQuery("/api/workbench/ashare/sectors", [["kind", kind]]), AshareSectorsReply),
  ashareKline: (code: string, klt = "101", limit = 250) =>
    readOrNull(
      uriQuery("/api/workbench/ashare/kline", [
        ["code", code],
        ["klt", klt],
        ["limit", limit],
      ]),
      AshareKlineReply,
    ),
  ashareStocks: (code: string, limit = 100) =>
    readOrNull(
      uriQuery("/api/workbench/ashare/stocks", [
        ["code", code],
        ["limit", limit],
      ]),
      AshareStocksReply,
    ),
  spreads: () => readOrNull("/api/workbench/spreads", SpreadBoard),
  // Entries the page could not read go back too, as the engine sent them.
  saveSpreadDefs: (list: readonly unknown[]) =>
    writeExpecting("/api/workbench/spreads/defs", withJson("PUT", { spreads: list }), SpreadBoard),
  resetSpreadDefs: () =>
    writeExpecting("/api/workbench/spreads/defs", { method: "DELETE" }, SpreadBoard),
};

export type Api = typeof api;

/**
 * One article, fetched without the token and without raising the login events: articles are
 * public on the engine, and a failure here must not pull the login dialog over the news page.
 */
async function fetchNewsItem(id: string): Promise<NewsItem | null> {
  const path = `/api/workbench/news/${seg(id)}`;
  try {
    if (hasUnsafeSegment(path)) throw new Error("请求路径无效");
    const res = await fetch(getApiBase() + path, { signal: timeoutSignal() });
    if (!res.ok) {
      void res.body?.cancel().catch(() => undefined);
      throw new Error(`${res.status} ${res.statusText}`);
    }
    const decoded = decode(NewsItem, JSON.parse(await res.text()));
    if (!decoded.ok) throw new Error(SHAPE_MESSAGE);
    clearApiError(path);
    return decoded.value;
  } catch (error) {
    recordApiError(path, error);
    return null;
  }
}

// ---------------------------------------------------------------------------------------------
// Probes of an address that is being tried (login dialog, connection test). They go straight to
// that address and leave the error registry and the window events alone.

export type ProbeReply<T = unknown> =
  | { reached: false; error: string }
  /** `json` is the decoded body; undefined when the body is not JSON. */
  | { reached: true; status: number; ok: boolean; json: T | undefined };

/** What a health probe reads: which logins the engine takes, null when it does not say. */
const HealthProbe = v.fallback(record({ auth: maybe(EngineAuth) }), () => ({ auth: null }));
export type HealthProbe = v.InferOutput<typeof HealthProbe>;

/** What a login reads: the new token, "" when the reply has none. */
const LoginProbe = v.fallback(record({ token: text }), () => ({ token: "" }));
export type LoginProbe = v.InferOutput<typeof LoginProbe>;

async function probe<S extends v.GenericSchema>(
  url: string,
  init: RequestInit,
  schema: S,
): Promise<ProbeReply<v.InferOutput<S>>> {
  let res: Response;
  try {
    res = await fetch(url, { ...init, signal: timeoutSignal() });
  } catch (error) {
    return { reached: false, error: error instanceof Error ? error.message : String(error) };
  }
  let json: v.InferOutput<S> | undefined;
  try {
    const decoded = decode(schema, JSON.parse(await res.text()));
    json = decoded.ok ? decoded.value : undefined;
  } catch {
    json = undefined;
  }
  return { reached: true, status: res.status, ok: res.ok, json };
}

/** GET "/api/health" on the tried address, without credentials. */
export function probeHealth(address: string): Promise<ProbeReply<HealthProbe>> {
  return probe(`${normalizeBaseUrl(address)}/api/health`, {}, HealthProbe);
}

/** POST "/api/login" on the tried address; a 2xx JSON reply carries the new `token`. */
export function probeLogin(
  address: string,
  username: string,
  password: string,
): Promise<ProbeReply<LoginProbe>> {
  return probe(
    `${normalizeBaseUrl(address)}/api/login`,
    {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username, password }),
    },
    LoginProbe,
  );
}

/** GET "/api/meta" on the tried address with the tried token (no header when it is blank). */
export function probeToken(address: string, token: string): Promise<ProbeReply> {
  const trimmed = token.trim();
  return probe(
    `${normalizeBaseUrl(address)}/api/meta`,
    { headers: trimmed ? { Authorization: `Bearer ${trimmed}` } : {} },
    anyReply,
  );
}
