import {
  authHeaders,
  clearApiError,
  getApiBase,
  hasDotSegment,
  markFallback,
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
import type {
  BarSeriesRequest,
  BarsResponse,
  ChainsReply,
  CurrentUser,
  EngineStatus,
  HealthReport,
  MarketSession,
  MetaInfo,
  MorningBrief,
  NewsDigest,
  NewsItem,
  ScreenFilter,
  SignalFilters,
  SignalPage,
  Subscription,
  TradeSnapshot,
} from "./records";
import type {
  AccountsReply,
  ArchivesReply,
  AshareKlineReply,
  AshareSectorsReply,
  AshareStocksReply,
  CalendarReply,
  ChatSessionInfo,
  ChatSessionsReply,
  ClearSessionsReply,
  CloseAllResult,
  ClusterPage,
  CompanyLookup,
  FinancialComparison,
  FillsReply,
  IntradayResponse,
  MacroBarsReply,
  MacroBoard,
  MarkerSet,
  PaperQuery,
  PaperReport,
  PaperStats,
  PinReply,
  PositionActionResult,
  Prefs,
  PrefsReply,
  ScreenResult,
  SectorBoard,
  SpreadBoard,
  SpreadDef,
  StorageUsage,
  TradeLogPage,
  TradeLogQuery,
  VixSeries,
  Watchlist,
} from "./replies";
import {
  sampleChains,
  sampleDigest,
  sampleEngine,
  sampleFilters,
  sampleHealth,
  sampleMorningBrief,
  sampleScreenBasis,
  sampleScreenRows,
  sampleSignals,
  sampleSubscriptions,
  sampleTrade,
} from "./sampleData";

// ---------------------------------------------------------------------------------------------
// Reply guards. The engine is another program: a reply of the wrong shape must degrade to the
// fallback (or to an empty list) rather than crash the page that reads it.

const SHAPE_MESSAGE = "回复格式不符";

type Shape = "object" | "list";

interface Expect {
  shape: Shape;
  /** Keys that must hold lists; a missing or wrong one reads as an empty list. */
  lists?: readonly string[];
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/** The reply when it fits, with missing lists filled in; undefined when it does not fit. */
function fit(data: unknown, expect: Expect): unknown {
  if (expect.shape === "list") return Array.isArray(data) ? data : undefined;
  if (!isRecord(data)) return undefined;
  for (const key of expect.lists ?? []) if (!Array.isArray(data[key])) data[key] = [];
  return data;
}

/** Fallbacks are handed out as fresh copies so that a caller's change never leaks. */
function fresh<T>(value: unknown): T {
  return structuredClone(value) as T;
}

const misfit: Failure = { kind: "down", message: SHAPE_MESSAGE, status: 200 };

async function settle<T, F>(
  path: string,
  init: RequestInit,
  expect: Expect,
  fallback: () => F,
  timeoutMs?: number,
): Promise<T | F> {
  const outcome = await requestEngine(path, init, timeoutMs ? { timeoutMs } : {});
  if (!outcome.ok) return markFallback(fallback(), outcome.failure);
  const data = fit(outcome.data, expect);
  if (data === undefined) {
    recordApiError(path, SHAPE_MESSAGE);
    return markFallback(fallback(), misfit);
  }
  return data as T;
}

/** A read with a fallback. */
function read<T>(path: string, expect: Expect, fallback: () => T, timeoutMs?: number): Promise<T> {
  return settle<T, T>(path, { headers: authHeaders() }, expect, fallback, timeoutMs);
}

/** A shape-checked read that answers null on any failure. */
function readOrNull<T>(path: string, expect?: Expect, timeoutMs?: number): Promise<T | null> {
  return settle<T, null>(
    path,
    { headers: authHeaders() },
    expect ?? { shape: "object" },
    () => null,
    timeoutMs,
  );
}

/** A write whose reply, when it has one, must fit the shape. */
async function writeExpecting<T>(
  path: string,
  options: SendOptions,
  expect: Expect,
): Promise<Outcome<T | null>> {
  const outcome = await sendJson<T>(path, options);
  if (!outcome.ok || outcome.data === null) return outcome;
  const data = fit(outcome.data, expect);
  if (data !== undefined) return { ok: true, data: data as T };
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

function offlineTrade(): TradeSnapshot {
  const snapshot = fresh<TradeSnapshot>(sampleTrade);
  snapshot.live = true;
  snapshot.realized_pnl_total = snapshot.realized_pnl_today;
  return snapshot;
}

const SPREAD_LISTS: Expect = { shape: "object", lists: ["pairs", "skipped"] };

const PAPER_LISTS = [
  "fills",
  "trades",
  "by_instrument",
  "by_rule",
  "by_symbol",
  "equity_curve",
  "equity_daily",
] as const;

// ---------------------------------------------------------------------------------------------
// The engine client: one operation per engine request. None of them throws or rejects.

export const api = {
  // Health, account and users
  health: () =>
    read<HealthReport>("/api/health", { shape: "object", lists: ["feeds", "symbols"] }, () =>
      fresh(sampleHealth),
    ),
  me: () =>
    read<CurrentUser>("/api/me", { shape: "object" }, () => fresh(offlineUser)).then((user) => {
      if (!isRecord(user.perms)) user.perms = { rules: 0, paper: 0, ai: 0, capital: 0 };
      return user;
    }),
  accounts: () =>
    read<AccountsReply>("/api/admin/users", { shape: "object", lists: ["users"] }, () => ({
      users: [],
    })),
  createAccount: (fields: Record<string, unknown>) =>
    sendJson("/api/admin/users", withJson("POST", fields)),
  updateAccount: (uid: string, fields: Record<string, unknown>) =>
    sendJson(`/api/admin/users/${seg(uid)}`, withJson("PUT", fields)),
  setCapital: (uid: string, fields: Record<string, unknown>) =>
    sendJson(
      `/api/admin/users/${seg(uid)}/capital`,
      withJson("POST", { ...fields, confirm: true }),
    ),
  setMyCapital: (fields: Record<string, unknown>) =>
    sendJson("/api/me/capital", withJson("POST", { ...fields, confirm: true })),
  deleteAccount: (uid: string, confirmText: string) =>
    sendJson(`/api/admin/users/${seg(uid)}`, withJson("DELETE", { confirm: confirmText })),
  bookArchives: (uid: string) =>
    read<ArchivesReply>(
      `/api/admin/users/${seg(uid)}/archives`,
      { shape: "object", lists: ["archives"] },
      () => ({ archives: [] }),
    ),
  changeMyPassword: (fields: Record<string, unknown>) =>
    sendJson<{ token?: string } & Record<string, unknown>>(
      "/api/me/password",
      withJson("POST", fields),
    ),

  // Rules, signals and screeners
  chains: () =>
    read<ChainsReply>("/api/chains", { shape: "object", lists: ["chains"] }, () => ({
      live: true,
      chains: fresh(sampleChains),
    })),
  engine: () =>
    read<EngineStatus>("/api/workbench/engine", { shape: "object", lists: ["silent_rules"] }, () =>
      fresh(sampleEngine),
    ),
  signals: (limit = 50, filters: SignalFilters = {}) =>
    read<SignalPage>(
      formQuery("/api/signals", [
        ["limit", limit, true],
        ["rule_id", filters.rule_id, nonEmpty(filters.rule_id)],
        ["symbol", filters.symbol, nonEmpty(filters.symbol)],
        ["since", filters.since, given(filters.since)],
        ["until", filters.until, given(filters.until)],
        ["offset", filters.offset, nonZero(filters.offset)],
      ]),
      { shape: "object", lists: ["signals"] },
      () => ({
        total: 3,
        offset: 0,
        limit,
        has_older: false,
        signals: fresh(sampleSignals),
        first_at: null,
        last_at: null,
      }),
    ),
  markSignalsRead: (keys: readonly string[]) =>
    sendJson("/api/workbench/signals/read", withJson("POST", { keys })),
  markAllSignalsRead: () =>
    sendJson("/api/workbench/signals/read", withJson("POST", { all: true })),
  filters: () =>
    read<ScreenFilter[]>("/api/workbench/filters", { shape: "list" }, () => fresh(sampleFilters)),
  screen: (filterId: string, options: { full?: boolean } = {}) =>
    read<ScreenResult>(
      `${uriQuery("/api/workbench/screen", [["filter", filterId]])}${options.full ? "&full=1" : ""}`,
      { shape: "object", lists: ["rows"] },
      () => {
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
    ),

  // Trade desk and paper account
  watchlist: () =>
    read<Watchlist>("/api/watchlist", { shape: "object", lists: ["markets"] }, () => ({
      slots: 9,
      markets: [],
    })),
  pin: (symbol: string) => sendJson<PinReply>("/api/watchlist/pin", withJson("POST", { symbol })),
  unpin: (symbol: string) =>
    sendJson<PinReply>(uriQuery("/api/watchlist/pin", [["symbol", symbol]]), { method: "DELETE" }),
  trade: () =>
    read<TradeSnapshot>(
      "/api/workbench/trade",
      { shape: "object", lists: ["positions"] },
      offlineTrade,
    ),
  fills: (limit = 200) =>
    read<FillsReply>(
      uriQuery("/api/trade", [["limit", limit]]),
      { shape: "object", lists: ["fills"] },
      () => ({
        total_fills: 0,
        fills: [],
      }),
    ),
  setPositionLines: (key: string, lines: Record<string, unknown>) =>
    sendJson<PositionActionResult>(
      `/api/workbench/trade/positions/${seg(key)}/lines`,
      withJson("PUT", lines),
    ),
  setPositionLock: (key: string, locked: boolean) =>
    sendJson<PositionActionResult>(
      `/api/workbench/trade/positions/${seg(key)}/lock`,
      withJson("POST", { locked }),
    ),
  addPosition: (key: string, amount: number) =>
    sendJson<PositionActionResult>(
      `/api/workbench/trade/positions/${seg(key)}/add`,
      withJson("POST", { amount }),
    ),
  closePosition: (key: string, body?: { ratio?: number } & Record<string, unknown>) =>
    sendJson<PositionActionResult>(
      `/api/workbench/trade/positions/${seg(key)}/close`,
      withJson("POST", body ?? {}),
    ),
  closeAllPositions: () =>
    sendJson<CloseAllResult>(
      "/api/workbench/trade/positions/close-all",
      withJson("POST", {}),
      slowTimeoutMs,
    ),
  tradeLog: (options: TradeLogQuery = {}) =>
    read<TradeLogPage>(
      formQuery("/api/workbench/trade-log", [
        ["days", options.days ?? 1, true],
        ["result", options.result, nonEmpty(options.result)],
        ["kind", options.kind, nonEmpty(options.kind)],
        ["reason", options.reason, nonEmpty(options.reason)],
        ["symbol", options.symbol, nonEmpty(options.symbol)],
        ["limit", options.limit ?? 300, true],
      ]),
      { shape: "object", lists: ["rows"] },
      () => ({ ok: false, since: 0, rows: [], total: 0, stats: null, detail: "" }),
    ),
  paper: (options: PaperQuery = {}) =>
    read<PaperReport>(
      formQuery("/api/trade", [
        ["days", options.days, nonZero(options.days)],
        ["symbol", options.symbol, nonEmpty(options.symbol)],
        ["rule_id", options.rule_id, nonEmpty(options.rule_id)],
        ["closed_only", "1", options.closed_only === true],
        ["instrument", options.instrument, nonEmpty(options.instrument)],
        ["limit", options.limit ?? 1000, true],
      ]),
      { shape: "object", lists: PAPER_LISTS },
      emptyPaperReport,
    ).then((report) => {
      if (!isRecord(report.stats)) report.stats = fresh(emptyPaperStats);
      return report;
    }),

  // Market data
  bars: (symbol: string, timeframe = "1m", limit = 1500, series: BarSeriesRequest = {}) =>
    read<BarsResponse>(
      formQuery("/api/bars", [
        ["symbol", symbol, true],
        ["timeframe", timeframe, true],
        ["limit", limit, true],
        ["ma", series.ma, nonEmpty(series.ma)],
        ["vma", series.vma, nonEmpty(series.vma)],
        ["ref_ma", series.ref_ma, nonEmpty(series.ref_ma)],
        ["macd", series.macd, nonEmpty(series.macd)],
      ]),
      { shape: "object", lists: ["bars", "ma", "vma", "ref_ma"] },
      () => ({ symbol, timeframe, total: 0, bars: [], ma: [], vma: [], ref_ma: [], macd: null }),
    ),
  intraday: (symbol: string) =>
    read<IntradayResponse>(
      formQuery("/api/intraday", [["symbol", symbol, true]]),
      { shape: "object", lists: ["points"] },
      () => ({ symbol, trading_day: null, multiplier: 1, points: [] }),
    ),
  markers: (symbol: string, timeframe = "1m") =>
    read<MarkerSet>(
      uriQuery("/api/markers", [
        ["symbol", symbol],
        ["timeframe", timeframe],
      ]),
      { shape: "object", lists: ["markers", "fills", "trades", "dropped"] },
      () => ({ symbol, timeframe, signals: 0, markers: [], fills: [], trades: [], dropped: [] }),
    ),
  meta: () =>
    read<MetaInfo>("/api/meta", { shape: "object", lists: ["symbols", "timeframes"] }, () => ({
      live: false,
      now_ts: 0,
      symbols: [],
      timeframes: ["1m", "5m", "15m", "1h", "1d"],
    })),
  session: () =>
    read<MarketSession>("/api/workbench/session?scope=commodity", { shape: "object" }, () => ({
      state: "unknown",
      label: "时段未知",
      scope: "commodity",
      note: "会话状态取不到",
    })),

  // News
  digest: () =>
    read<NewsDigest>(
      "/api/workbench/news/digest",
      { shape: "object", lists: ["clusters", "hotspots", "keyword_hits", "read_later"] },
      () => fresh(sampleDigest),
    ),
  events: () =>
    read<CalendarReply>(
      "/api/workbench/news/events",
      { shape: "object", lists: ["events"] },
      () => ({ events: [] }),
    ),
  subscriptions: () =>
    read<Subscription[]>("/api/workbench/news/subscriptions", { shape: "list" }, () =>
      fresh(sampleSubscriptions),
    ),
  toggleSubscription: (id: string, enabled: boolean) =>
    sendJson<Subscription[]>(
      "/api/workbench/news/subscriptions/toggle",
      withJson("POST", { id, enabled }),
    ),
  markNewsRead: (uids: readonly string[]) =>
    sendJson("/api/workbench/news/read", withJson("POST", { uids })),
  markAllNewsRead: () => sendJson("/api/workbench/news/read", withJson("POST", { all: true })),
  clusterItems: (category: string, offset = 0, limit = 40) =>
    read<ClusterPage>(
      uriQuery("/api/workbench/news/cluster", [
        ["category", category],
        ["offset", offset],
        ["limit", limit],
      ]),
      { shape: "object", lists: ["items"] },
      () => ({ category, total: 0, offset, limit, items: [] }),
    ),
  newsItem: (id: string) => fetchNewsItem(id),
  morning: () =>
    read<MorningBrief>(
      "/api/workbench/digest",
      { shape: "object", lists: ["items"] },
      () => fresh(sampleMorningBrief),
      slowTimeoutMs,
    ),

  // Preferences and storage
  prefs: () => read<PrefsReply | null>("/api/workbench/prefs", { shape: "object" }, () => null),
  savePrefs: (prefs: Prefs) =>
    sendJson<{ prefs: Prefs }>("/api/workbench/prefs", withJson("PUT", prefs)),
  storage: () =>
    read<StorageUsage | null>("/api/workbench/storage", { shape: "object" }, () => null),

  // Chat sessions kept by the engine
  chatSessions: () =>
    read<ChatSessionsReply | null>(
      "/api/workbench/chat/sessions",
      { shape: "object", lists: ["sessions"] },
      () => null,
    ),
  saveChatSession: (session: ChatSessionInfo) =>
    sendJson("/api/workbench/chat/sessions", withJson("POST", session)),
  deleteChatSession: (id: string) =>
    sendJson(`/api/workbench/chat/sessions/${seg(id)}`, { method: "DELETE" }),
  clearChatSessions: () =>
    sendJson<ClearSessionsReply>("/api/workbench/chat/sessions", { method: "DELETE" }),

  // Research data
  resolveFinancials: (terms: readonly string[]) =>
    read<CompanyLookup>(
      uriQuery("/api/workbench/financials/resolve", [["terms", terms.join(",")]]),
      { shape: "object", lists: ["items"] },
      () => ({ items: [] }),
    ),
  financials: (codes: readonly string[], periods = 8) =>
    read<FinancialComparison>(
      uriQuery("/api/workbench/financials", [
        ["codes", codes.join(",")],
        ["periods", periods],
      ]),
      { shape: "object", lists: ["companies", "periods", "report_dates", "metrics"] },
      () => ({
        companies: [],
        periods: [],
        report_dates: [],
        metrics: [],
        basis: "",
        as_of: "",
        note: "拿不到财报接口（后端未启动，或界面处于样本数据模式）",
      }),
      slowTimeoutMs,
    ),
  macro: (force = false) =>
    readOrNull<MacroBoard>(
      `/api/workbench/macro${force ? "?force=true" : ""}`,
      { shape: "object", lists: ["assets", "missing"] },
      slowTimeoutMs,
    ),
  vix: (uid: string, limit = 130) =>
    readOrNull<VixSeries>(
      uriQuery("/api/workbench/vix", [
        ["uid", uid],
        ["limit", limit],
      ]),
      { shape: "object", lists: ["bars"] },
    ),
  macroBars: (key: string) =>
    readOrNull<MacroBarsReply>(uriQuery("/api/workbench/macro/bars", [["key", key]]), {
      shape: "object",
      lists: ["bars"],
    }),
  sectors: () =>
    readOrNull<SectorBoard>("/api/workbench/sectors", { shape: "object", lists: ["sectors"] }),
  ashareSectors: (kind: "industry" | "concept" = "industry") =>
    readOrNull<AshareSectorsReply>(uriQuery("/api/workbench/ashare/sectors", [["kind", kind]])),
  ashareKline: (code: string, klt = "101", limit = 250) =>
    readOrNull<AshareKlineReply>(
      uriQuery("/api/workbench/ashare/kline", [
        ["code", code],
        ["klt", klt],
        ["limit", limit],
      ]),
      { shape: "object", lists: ["bars"] },
    ),
  ashareStocks: (code: string, limit = 100) =>
    readOrNull<AshareStocksReply>(
      uriQuery("/api/workbench/ashare/stocks", [
        ["code", code],
        ["limit", limit],
      ]),
      { shape: "object", lists: ["stocks"] },
    ),
  spreads: () => readOrNull<SpreadBoard>("/api/workbench/spreads", SPREAD_LISTS),
  saveSpreadDefs: (list: readonly SpreadDef[]) =>
    writeExpecting<SpreadBoard>(
      "/api/workbench/spreads/defs",
      withJson("PUT", { spreads: list }),
      SPREAD_LISTS,
    ),
  resetSpreadDefs: () =>
    writeExpecting<SpreadBoard>("/api/workbench/spreads/defs", { method: "DELETE" }, SPREAD_LISTS),
};

export type Api = typeof api;

/**
 * One article, fetched without the token and without raising the login events: articles are
 * public on the engine, and a failure here must not pull the login dialog over the news page.
 */
async function fetchNewsItem(id: string): Promise<NewsItem | null> {
  const path = `/api/workbench/news/${seg(id)}`;
  try {
    if (hasDotSegment(path)) throw new Error("请求路径无效");
    const res = await fetch(getApiBase() + path, { signal: timeoutSignal() });
    if (!res.ok) {
      void res.body?.cancel().catch(() => undefined);
      throw new Error(`${res.status} ${res.statusText}`);
    }
    const data: unknown = JSON.parse(await res.text());
    if (!isRecord(data)) throw new Error(SHAPE_MESSAGE);
    clearApiError(path);
    return data as unknown as NewsItem;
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
  /** `json` is undefined when the body is not JSON. */
  | { reached: true; status: number; ok: boolean; json: T | undefined };

async function probe<T>(url: string, init: RequestInit = {}): Promise<ProbeReply<T>> {
  let res: Response;
  try {
    res = await fetch(url, { ...init, signal: timeoutSignal() });
  } catch (error) {
    return { reached: false, error: error instanceof Error ? error.message : String(error) };
  }
  let json: T | undefined;
  try {
    json = JSON.parse(await res.text()) as T;
  } catch {
    json = undefined;
  }
  return { reached: true, status: res.status, ok: res.ok, json };
}

/** GET "/api/health" on the tried address, without credentials. */
export function probeHealth(address: string): Promise<ProbeReply<Partial<HealthReport>>> {
  return probe(`${normalizeBaseUrl(address)}/api/health`);
}

/** POST "/api/login" on the tried address; a 2xx JSON reply carries the new `token`. */
export function probeLogin(
  address: string,
  username: string,
  password: string,
): Promise<ProbeReply<{ token?: unknown }>> {
  return probe(`${normalizeBaseUrl(address)}/api/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ username, password }),
  });
}

/** GET "/api/meta" on the tried address with the tried token (no header when it is blank). */
export function probeToken(address: string, token: string): Promise<ProbeReply> {
  const trimmed = token.trim();
  return probe(`${normalizeBaseUrl(address)}/api/meta`, {
    headers: trimmed ? { Authorization: `Bearer ${trimmed}` } : {},
  });
}
