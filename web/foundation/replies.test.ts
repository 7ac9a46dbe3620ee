import * as v from "valibot";
import { describe, expect, it } from "vitest";
import { json } from "../e2e/fakeEngine/server";
import { fakeEngineForEdgeTests } from "../e2e/fakeEngine/unitEdge";
import { api } from "./api";
import { apiErrors, getApiErrors } from "./connection";
import { sentFor } from "./decode";
import { BarsResponse } from "./records";
import {
  Account,
  AshareSector,
  AshareSectorsReply,
  AshareStocksReply,
  ChatSessionInfo,
  ChatSessionsReply,
  ClearSessionsReply,
  CloseAllResult,
  CommoditySector,
  CompanyFinancials,
  CompanyLookupItem,
  Fill,
  FillMarker,
  IntradayResponse,
  LedgerCheck,
  MacroAsset,
  MacroBoard,
  MarkerSet,
  PaperStats,
  RuleStats,
  SignalMarker,
  SpreadBoard,
  SpreadDef,
  SpreadPair,
  StorageUsage,
  SymbolStats,
  TradeLogEntry,
  TradeLogPage,
  TradeSpan,
  WatchEntry,
  WatchMarket,
} from "./replies";

const engine = await fakeEngineForEdgeTests();

/** Far beyond any date a page can format ("Invalid time value"). */
const FAR = 1e15;
const bar = (t: number) => ({ close_ts: t, open: 1, high: 2, low: 0.5, close: 1.5, volume: 10 });
const day = (d: string) => ({ d, o: 1, h: 2, l: 0.5, c: 1.5 });

interface Case {
  op: string;
  call: () => Promise<unknown>;
  method?: string;
  route: string;
  /** Holds a malformed item and a wrong-typed field next to good ones. */
  reply: unknown;
  /** What the readers get: bad items gone, wrong fields as null, "" or empty. */
  want: unknown;
  /** Top-level shape that is wrong for this operation. */
  wrongShape?: unknown;
}

const cases: Case[] = [
  {
    op: "health",
    call: () => api.health(),
    route: "/api/health",
    reply: {
      live: true,
      healthy: "yes",
      now_ts: FAR,
      problems: [1, "au"],
      feeds: [null, { name: "OKX", connected: true, reconnects: "2" }],
      symbols: [{ lag_s: 3 }, { symbol: "SC", lag_s: "12", gaps: [null, { from: 1, to: 2 }] }],
    },
    want: {
      healthy: undefined,
      now_ts: null,
      problems: ["au"],
      feeds: [{ name: "OKX", connected: true, reconnects: 0 }],
      symbols: [{ symbol: "SC", lag_s: null, gaps: [{ from: 1, to: 2 }] }],
    },
  },
  {
    op: "me",
    call: () => api.me(),
    route: "/api/me",
    reply: { uid: 7.5, username: {}, is_admin: "true", perms: { paper: 1, ai: "1" } },
    want: {
      uid: null,
      username: "",
      is_admin: false,
      perms: { rules: 0, paper: 1, ai: 0, capital: 0 },
    },
  },
  {
    op: "accounts",
    call: () => api.accounts(),
    route: "/api/admin/users",
    reply: {
      users: [null, { uid: "u1", created_at: FAR, last_login_at: "x", book: { equity: "1" } }],
    },
    want: { users: [{ uid: "u1", created_at: null, last_login_at: null, book: { equity: null } }] },
  },
  {
    op: "bookArchives",
    call: () => api.bookArchives("u1"),
    route: "/api/admin/users/u1/archives",
    reply: { archives: [null, { id: "a1" }] },
    want: { archives: [{ id: "a1" }] },
  },
  {
    op: "chains",
    call: () => api.chains(),
    route: "/api/chains",
    reply: {
      live: true,
      chains: [
        null,
        { rule_id: "r" },
        {
          symbol: "SC",
          rule_id: "r",
          stage: 1e12,
          chain_len: 3,
          cooldown_until: "x",
          steps: [null],
        },
      ],
    },
    want: { chains: [{ symbol: "SC", stage: 0, chain_len: 3, cooldown_until: null, steps: [] }] },
  },
  {
    op: "engine",
    call: () => api.engine(),
    route: "/api/workbench/engine",
    reply: {
      alive: true,
      enabled_rules: "12",
      silent_rules: [null, { rule_id: "r", quiet_h: null }],
    },
    want: {
      alive: true,
      last_beat: null,
      enabled_rules: null,
      silent_rules: [{ rule_id: "r", quiet_h: null }],
    },
  },
  {
    op: "signals",
    call: () => api.signals(),
    route: "/api/signals",
    reply: {
      total: "3",
      signals: [
        null,
        {
          symbol: "SC",
          dedup_key: "k",
          fired_at: 100,
          trigger_price: "5",
          context: { a: 1, b: "x" },
        },
        { symbol: "SC", dedup_key: "k2", fired_at: FAR },
      ],
    },
    want: {
      total: null,
      signals: [{ dedup_key: "k", trigger_price: null, context: { a: 1, b: null } }],
    },
  },
  {
    op: "filters",
    call: () => api.filters(),
    route: "/api/workbench/filters",
    reply: [
      null,
      { id: "f", conditions: null },
      {
        id: "g",
        conditions: [null, { op: "gt", indicator: "量比", threshold: "2" }, { op: "eq" }],
      },
    ],
    want: [
      { id: "f", conditions: [] },
      { id: "g", conditions: [{ op: "gt", indicator: "量比", threshold: null }] },
    ],
    wrongShape: { filters: [] },
  },
  {
    op: "screen",
    call: () => api.screen("momentum"),
    route: "/api/workbench/screen",
    reply: {
      filter_id: "momentum",
      rows: [null, { symbol: "SC", name: 5, score: 7 }],
      // A near-expiry product without an instrument code would draw a blank row.
      products: [{ symbol: "CU", days: 2 }, { name: "无代码", days: 1 }, { symbol: { t: "AU" } }],
    },
    want: {
      rows: [{ symbol: "SC", name: "", score: 7 }],
      products: [{ symbol: "CU", name: "", days: 2 }],
    },
  },
  {
    op: "watchlist",
    call: () => api.watchlist(),
    route: "/api/watchlist",
    reply: {
      slots: 1e12,
      markets: [null, { key: "cn", entries: [null, { symbol: "SC", fired_at: "x" }] }],
    },
    want: { slots: 9, markets: [{ key: "cn", entries: [{ symbol: "SC", fired_at: null }] }] },
  },
  {
    op: "trade",
    call: () => api.trade(),
    route: "/api/workbench/trade",
    reply: {
      live: true,
      cash: "5",
      positions: [
        null,
        { symbol: "SC", qty: 2, avg_price: 573, last_price: "580" },
        { symbol: "TA", qty: null, avg_price: 1 },
      ],
    },
    want: { live: true, cash: null, positions: [{ symbol: "SC", qty: 2, last_price: null }] },
  },
  {
    op: "fills",
    call: () => api.fills(),
    route: "/api/trade",
    reply: { total_fills: -1, fills: [null, { id: 1, ts: FAR, qty: "2" }] },
    want: { total_fills: 0, fills: [{ id: 1, ts: null, qty: null }] },
  },
  {
    op: "tradeLog",
    call: () => api.tradeLog(),
    route: "/api/workbench/trade-log",
    reply: {
      ok: true,
      rows: [null, { id: 1, ts: "x", metrics: { a: 1, b: "2" } }],
      stats: { top_reason: { label: "权利金上限", share: null } },
    },
    want: {
      rows: [{ id: 1, ts: null, metrics: { a: 1 } }],
      stats: { top_reason: { label: "权利金上限", share: null } },
    },
  },
  {
    op: "paper",
    call: () => api.paper(),
    route: "/api/trade",
    reply: {
      live: true,
      stats: null,
      fills: [null],
      by_rule: [null, { rule_id: "r", win_rate: "x" }],
      equity_curve: [null, { ts: 1, equity: 5 }, { ts: 2, equity: null }],
    },
    want: {
      stats: { closed_trades: 0, win_rate: null, net_pnl: null },
      fills: [],
      by_rule: [{ rule_id: "r", win_rate: null }],
      equity_curve: [{ ts: 1, equity: 5 }],
    },
  },
  {
    op: "bars",
    call: () => api.bars("SC"),
    route: "/api/bars",
    reply: {
      bars: [bar(1), { ...bar(2), close: null }, { ...bar(3), volume: "9" }],
      ma: [null, { label: "MA5", values: [1, 2, "3"] }],
      macd: { label: "MACD", dif: null, dea: [1, 2, 3], hist: [1, 2, 3] },
    },
    want: {
      bars: [bar(1), { ...bar(3), volume: null }],
      ma: [{ label: "MA5", values: [1, null] }],
      macd: { dif: [], dea: [1, 3], hist: [1, 3] },
    },
  },
  {
    op: "intraday",
    call: () => api.intraday("SC"),
    route: "/api/intraday",
    reply: { multiplier: 0, points: [null, { ts: 1, price: 5, avg: "x" }, { ts: 2, price: null }] },
    want: { multiplier: 1, points: [{ ts: 1, price: 5, avg: null }] },
  },
  {
    op: "markers",
    call: () => api.markers("SC"),
    route: "/api/markers",
    reply: {
      markers: [null, { bucket_ts: 1, trigger_price: 5, dedup_key: "k" }],
      fills: "none",
      trades: [
        { entry: null, signal_key: "a" },
        { entry: { bucket_ts: 1, price: 2 }, exit: { bucket_ts: "x" }, signal_key: "b" },
      ],
    },
    want: {
      markers: [{ dedup_key: "k" }],
      fills: [],
      trades: [{ signal_key: "b", exit: null }],
    },
  },
  {
    op: "meta",
    call: () => api.meta(),
    route: "/api/meta",
    reply: {
      now_ts: FAR,
      symbols: [null, { uid: "u", code: 5.5 }, { uid: "v", code: "SC", name: null }],
      timeframes: ["1m", null],
    },
    want: { now_ts: null, symbols: [{ uid: "v", code: "SC", name: "" }], timeframes: ["1m"] },
  },
  {
    op: "session",
    call: () => api.session(),
    route: "/api/workbench/session",
    reply: { state: 5, label: { text: "开盘" }, note: null },
    want: { state: "unknown", label: "", note: "" },
  },
  {
    op: "digest",
    call: () => api.digest(),
    route: "/api/workbench/news/digest",
    reply: {
      clusters: [
        null,
        { category: "energy" },
        { category: "tech", items: [null, { id: "n1", published_at: FAR }] },
      ],
      hotspots: [{ title: "原油", heat: "9" }],
      generated_at: "x",
    },
    want: {
      clusters: [
        { category: "energy", items: [] },
        { category: "tech", items: [{ id: "n1", published_at: null }] },
      ],
      hotspots: [{ title: "原油", heat: null }],
      generated_at: null,
    },
  },
  {
    op: "events",
    call: () => api.events(),
    route: "/api/workbench/news/events",
    reply: { events: [null, { at: 100, title: 5, products: null }, { at: null }] },
    want: { events: [{ at: 100, title: "", products: [] }] },
  },
  {
    op: "subscriptions",
    call: () => api.subscriptions(),
    route: "/api/workbench/news/subscriptions",
    reply: [null, { id: "category:energy", unread: "3", enabled: 1 }],
    want: [{ id: "category:energy", unread: 0, enabled: false }],
    wrongShape: { subscriptions: [] },
  },
  {
    op: "clusterItems",
    call: () => api.clusterItems("energy"),
    route: "/api/workbench/news/cluster",
    reply: { total: "x", items: [null, { id: "n1", title: null }] },
    want: { total: 0, items: [{ id: "n1", title: "" }] },
  },
  {
    op: "newsItem",
    call: () => api.newsItem("n1"),
    route: "/api/workbench/news/n1",
    reply: { id: "n1", title: 5, symbols: [null, "sc"] },
    want: { id: "n1", title: "", symbols: ["sc"] },
  },
  {
    op: "morning",
    call: () => api.morning(),
    route: "/api/workbench/digest",
    reply: { greeting: 5, items: [null, { title: "x", issues: [null, { code: "c" }] }] },
    want: { greeting: "", generated_at: null, items: [{ title: "x", issues: [{ code: "c" }] }] },
  },
  {
    op: "prefs",
    call: () => api.prefs(),
    route: "/api/workbench/prefs",
    reply: {
      prefs: { alert_levels: ["high", null], order_amount: "5", quiet_hours: null },
      stored: true,
    },
    want: {
      prefs: { alert_levels: ["high"], order_amount: null, quiet_hours: { enabled: false } },
      stored: true,
    },
  },
  {
    op: "storage",
    call: () => api.storage(),
    route: "/api/workbench/storage",
    reply: { signals: null, chat_sessions: "2" },
    want: { signals: { total: null, read: null }, chat_sessions: null },
  },
  {
    op: "chatSessions",
    call: () => api.chatSessions(),
    route: "/api/workbench/chat/sessions",
    reply: { sessions: [null, { id: "c1", updated_at: FAR }], count: 1 },
    want: { sessions: [{ id: "c1", updated_at: null }] },
  },
  {
    op: "resolveFinancials",
    call: () => api.resolveFinancials(["浦发"]),
    route: "/api/workbench/financials/resolve",
    reply: { items: [null, { code: "600000", ok: "yes" }] },
    want: { items: [{ code: "600000", ok: false }] },
  },
  {
    op: "financials",
    call: () => api.financials(["600000"]),
    route: "/api/workbench/financials",
    reply: {
      companies: [
        null,
        { code: "600000", periods: { "2024": { rev: 1, eps: {} } } },
        { name: "恒力石化", code: null, market: "SH" },
      ],
      metrics: [null, { key: "rev" }],
    },
    want: {
      companies: [
        { code: "600000", periods: { "2024": { rev: 1 } } },
        { name: "恒力石化", code: "", market: "SH" },
      ],
      metrics: [{ key: "rev" }],
    },
  },
  {
    op: "macro",
    call: () => api.macro(),
    route: "/api/workbench/macro",
    reply: {
      assets: [
        null,
        {
          key: "gold",
          last: "x",
          bars: [day("a"), { o: 1 }, day("c")],
          ma5: [1, 2, 3],
          // A sparkline is drawn by position: a bad point is a gap in its place.
          spark: [1, null, "x", 4],
        },
      ],
    },
    want: {
      assets: [
        {
          key: "gold",
          last: null,
          bars: [day("a"), day("c")],
          ma5: [1, 3],
          spark: [1, null, null, 4],
        },
      ],
    },
  },
  {
    op: "vix",
    call: () => api.vix("u"),
    route: "/api/workbench/vix",
    reply: { ok: true, bars: [null, { close: "x" }, { close: 20, d: "a" }] },
    want: { bars: [{ close: 20, d: "a" }] },
  },
  {
    op: "macroBars",
    call: () => api.macroBars("gold"),
    route: "/api/workbench/macro/bars",
    reply: { ok: true, bars: [day("a"), null], ma5: [1, 2] },
    want: { bars: [day("a")], ma5: [1] },
  },
  {
    op: "sectors",
    call: () => api.sectors(),
    route: "/api/workbench/sectors",
    reply: {
      sectors: [null, { id: "s", members: [null, { key: "k", chg20: "x" }], dates: ["d"] }],
    },
    want: { sectors: [{ id: "s", members: [{ key: "k", chg20: null }], dates: ["d"] }] },
  },
  {
    op: "ashareSectors",
    call: () => api.ashareSectors(),
    route: "/api/workbench/ashare/sectors",
    reply: {
      ok: true,
      sectors: [
        null,
        { code: "BK1", price: "x", ts: FAR, up: "12" },
        { code: "BK2", up: 3, down: 0 },
      ],
    },
    want: {
      sectors: [
        { code: "BK1", price: null, ts: null, up: null, down: null },
        { code: "BK2", up: 3, down: 0 },
      ],
    },
  },
  {
    op: "ashareKline",
    call: () => api.ashareKline("BK1"),
    route: "/api/workbench/ashare/kline",
    reply: { ok: true, bars: [null, day("a"), { o: 1 }], as_of: "x" },
    want: { bars: [day("a")], as_of: null },
  },
  {
    op: "ashareStocks",
    call: () => api.ashareStocks("BK1"),
    route: "/api/workbench/ashare/stocks",
    reply: { ok: true, stocks: [null, { code: "600000", price: "x" }] },
    want: { stocks: [{ code: "600000", price: null }] },
  },
  {
    op: "spreads",
    call: () => api.spreads(),
    route: "/api/workbench/spreads",
    reply: {
      pairs: [null, { id: "p", stats: { pct: null, cur: "x" }, bars: [day("a"), { d: 5 }] }],
      defs: [null, { id: "d", kind: "weird", scale_a: "x" }],
    },
    want: {
      pairs: [{ id: "p", stats: { pct: null, cur: null }, bars: [day("a")] }],
      defs: [{ id: "d", kind: "spread", scale_a: 1 }],
    },
  },
  {
    op: "saveSpreadDefs",
    // A write: what the editor shows is the decoded board of a successful save.
    call: () => api.saveSpreadDefs([]).then((o) => (o.ok ? o.data : null)),
    method: "PUT",
    route: "/api/workbench/spreads/defs",
    reply: { pairs: [{ id: "p", stats: null }], defs: [null, 5] },
    want: { pairs: [{ id: "p", stats: { pct: null } }], defs: [] },
  },
];

describe("records sent back whole keep the keys this page does not know", () => {
  const quiet = { enabled: true, start: "22:00", end: "07:00", days: [1, 2] };
  it.each([
    [
      "the preferences",
      "/api/workbench/prefs",
      { prefs: { alert_levels: [], quiet_hours: quiet, phone_sound: "bell" }, stored: true },
      async () => (await api.prefs())?.prefs,
      { quiet_hours: quiet, phone_sound: "bell" },
    ],
    [
      "the spread definitions",
      "/api/workbench/spreads",
      { pairs: [], defs: [{ id: "d", a: "SC", b: "FU", alert_band: [1, 2] }] },
      async () => (await api.spreads())?.defs?.[0],
      { id: "d", alert_band: [1, 2] },
    ],
  ])("%s", async (_, route, reply, read, kept) => {
    engine.on("GET", route, () => json(reply));
    expect(await read()).toMatchObject(kept);
  });
});

describe("a list sent back whole remembers the entries this page cannot read", () => {
  it("the spread definitions", async () => {
    const defs = [null, { id: 5.5, name: "数字" }, { id: "d", a: "SC" }, "x", [{ id: "e" }]];
    engine.on("GET", "/api/workbench/spreads", () => json({ pairs: [], defs }));
    const read = (await api.spreads())?.defs;
    expect(read).toEqual([expect.objectContaining({ id: "d", a: "SC" })]);
    expect(sentFor(read!)).toEqual(defs);
  });
});

describe("lists whose absence means something keep a null apart from an empty list", () => {
  it.each([
    [
      "the spread definitions the engine could not read",
      "/api/workbench/spreads",
      { pairs: [], defs: null },
      async () => (await api.spreads())?.defs,
    ],
    [
      "a digest without its sources' health",
      "/api/workbench/news/digest",
      { clusters: [], sources: null },
      async () => (await api.digest()).sources,
    ],
  ])("%s", async (_, route, reply, read) => {
    engine.on("GET", route, () => json(reply));
    expect(await read()).toBeUndefined();
  });
});

describe("every read decodes its reply into what its readers can show", () => {
  it.each(cases)("$op: bad items dropped, wrong fields read as missing", async (c) => {
    engine.on(c.method ?? "GET", c.route, () => json(c.reply));
    expect(await c.call()).toMatchObject(c.want as object);
    expect(getApiErrors()).toEqual([]);
  });

  it.each(cases)("$op: null, a wrong top level or a scalar take the fallback", async (c) => {
    engine.faults.serverError = true;
    const fallback = await c.call();
    engine.faults.serverError = false;
    // A write answered with a bare null has no reply content, which is not a misfit.
    const wrong = [c.wrongShape ?? [c.reply], 7];
    for (const reply of c.method ? wrong : [null, ...wrong]) {
      apiErrors.set([]);
      engine.on(c.method ?? "GET", c.route, () => json(reply));
      expect(await c.call()).toEqual(fallback);
      expect(getApiErrors().map((e) => e.message)).toEqual(["回复格式不符"]);
    }
  });
});

describe("identifiers the engine may send as numbers", () => {
  const dropped = Symbol("dropped");
  const sent = ["u7", "", 42, 0, -3, 1.5, NaN, 2 ** 53, {}, null] as const;
  // What each sent value reads as, with `bad` for one that is no usable identifier.
  const reads = (bad: unknown) => ["u7", "", "42", "0", "-3", bad, bad, bad, bad, bad];
  /** The field at `path` as the reply that `reply` builds around the value reads it. */
  const field =
    (schema: v.GenericSchema, reply: (x: unknown) => object, ...path: (string | number)[]) =>
    (x: unknown): unknown => {
      const r = v.safeParse(schema, reply(x));
      if (!r.success) return dropped;
      let out: unknown = r.output;
      for (const step of path) {
        // An item left out of its list is dropped too.
        if (typeof step === "number" && !(Array.isArray(out) && step < out.length)) return dropped;
        out = (out as Record<string | number, unknown>)[step];
      }
      return out;
    };
  /** A field of the record itself. */
  const own = (schema: v.GenericSchema, rest: object, name: string) =>
    field(schema, (x) => ({ ...rest, [name]: x }), name);
  const point = { bucket_ts: 1, price: 1 };
  // [field, its reading, what an unusable value reads as]
  const fields: [string, (x: unknown) => unknown, unknown][] = [
    ["Account.uid", own(Account, {}, "uid"), dropped],
    ["WatchEntry.symbol", own(WatchEntry, {}, "symbol"), dropped],
    ["WatchEntry.dedup_key", own(WatchEntry, { symbol: "SC" }, "dedup_key"), undefined],
    ["WatchEntry.rule_id", own(WatchEntry, { symbol: "SC" }, "rule_id"), undefined],
    ["IntradayResponse.symbol", own(IntradayResponse, {}, "symbol"), ""],
    ["MarkerSet.symbol", own(MarkerSet, {}, "symbol"), ""],
    [
      "SignalMarker.dedup_key",
      own(SignalMarker, { bucket_ts: 1, trigger_price: 1 }, "dedup_key"),
      "",
    ],
    [
      "SignalMarker.members[].dedup_key",
      field(
        SignalMarker,
        (x) => ({ bucket_ts: 1, trigger_price: 1, members: [{ dedup_key: x, trigger_price: 1 }] }),
        "members",
        0,
        "dedup_key",
      ),
      "",
    ],
    ["FillMarker.signal_key", own(FillMarker, point, "signal_key"), ""],
    ["TradeSpan.signal_key", own(TradeSpan, { entry: point }, "signal_key"), ""],
    [
      "CloseAllResult.results[].code",
      field(CloseAllResult, (x) => ({ results: [{ code: x }] }), "results", 0, "code"),
      "",
    ],
    ["Fill.symbol", own(Fill, { id: 1 }, "symbol"), ""],
    ["Fill.rule_id", own(Fill, { id: 1 }, "rule_id"), undefined],
    ["Fill.signal_key", own(Fill, { id: 1 }, "signal_key"), undefined],
    ["RuleStats.key", own(RuleStats, {}, "key"), ""],
    ["RuleStats.rule_id", own(RuleStats, {}, "rule_id"), ""],
    ["SymbolStats.symbol", own(SymbolStats, {}, "symbol"), ""],
    [
      "LedgerCheck.missing_closes[].symbol",
      field(
        LedgerCheck,
        (x) => ({ missing_closes: [{ symbol: x }] }),
        "missing_closes",
        0,
        "symbol",
      ),
      "",
    ],
    [
      "LedgerCheck.short_positions[].symbol",
      field(
        LedgerCheck,
        (x) => ({ short_positions: [{ symbol: x }] }),
        "short_positions",
        0,
        "symbol",
      ),
      "",
    ],
    ["TradeLogEntry.symbol", own(TradeLogEntry, { id: 1 }, "symbol"), ""],
    ["TradeLogEntry.code", own(TradeLogEntry, { id: 1 }, "code"), ""],
    ["ChatSessionInfo.id", own(ChatSessionInfo, {}, "id"), dropped],
    ["CompanyLookupItem.code", own(CompanyLookupItem, {}, "code"), ""],
    ["CompanyFinancials.code", own(CompanyFinancials, {}, "code"), ""],
    ["CommoditySector.id", own(CommoditySector, {}, "id"), dropped],
    ["MacroAsset.key", own(MacroAsset, {}, "key"), dropped],
    ["AshareSector.code", own(AshareSector, {}, "code"), dropped],
    [
      "AshareStocksReply.stocks[].code",
      field(AshareStocksReply, (x) => ({ stocks: [{ code: x }] }), "stocks", 0, "code"),
      dropped,
    ],
    ["SpreadDef.id", own(SpreadDef, {}, "id"), dropped],
    ["SpreadPair.id", own(SpreadPair, {}, "id"), dropped],
    [
      "SpreadBoard.skipped[].id",
      field(SpreadBoard, (x) => ({ skipped: [{ id: x }] }), "skipped", 0, "id"),
      "",
    ],
  ];

  it.each(fields)("%s", (_, read, bad) => {
    expect(sent.map(read)).toEqual(reads(bad));
  });
});

describe("a close-all reply's count of closed positions", () => {
  const results = [
    { ok: true, code: "a" },
    { ok: false, code: "b", error: "锁定" },
    { ok: true, code: "c" },
  ];
  it.each([
    ["missing: the results that closed", { results }, 2],
    ["unreadable: the results that closed", { closed: "3", results }, 2],
    ["null and no results: none", { closed: null }, 0],
    ["sent: as sent", { closed: 5, results }, 5],
    ["sent as 0: as sent", { closed: 0, results }, 0],
  ])("%s", (_, reply, closed) => {
    expect(v.parse(CloseAllResult, reply).closed).toBe(closed);
  });
});

describe("counts the trade desk draws as they come", () => {
  const read = (n: unknown) => {
    const stats = v.parse(PaperStats, { closed_trades: n, trading_days: n });
    const log = v.parse(TradeLogPage, {
      total: n,
      stats: { signals_today: n, log_total: n, keep_days: n, top_reason: { count: n } },
    });
    const bars = v.parse(BarsResponse, { total: n });
    return [
      stats.closed_trades,
      stats.trading_days,
      log.total,
      log.stats?.signals_today,
      log.stats?.log_total,
      log.stats?.keep_days,
      log.stats?.top_reason?.count,
      bars.total,
      v.parse(TradeLogEntry, { id: 1, count: n }).count,
      v.parse(WatchMarket, { key: "cn", pinned_over_slots: n }).pinned_over_slots,
    ];
  };
  it.each([
    ["as sent", 12, 12],
    ["below zero: 0, as an unreadable one", -3, 0],
    ["too large to hold: 0, as an unreadable one", 1e308, 0],
    ["past exact whole numbers: 0", 2 ** 53, 0],
    ["a fraction of a trade, a day, a bar or a log record: 0", 4.5, 0],
  ])("%s", (_, sent, want) => {
    expect(read(sent)).toEqual(Array(10).fill(want));
  });
});

describe("counts the research page draws as they come", () => {
  const read = (n: unknown) => [
    v.parse(AshareSectorsReply, { total: n }).total,
    v.parse(AshareStocksReply, { total: n }).total,
    v.parse(MacroBoard, { counts: { missing: n } }).counts?.missing,
    v.parse(AshareSector, { code: "BK1", up: n }).up,
    v.parse(AshareSector, { code: "BK1", down: n }).down,
  ];
  it.each([
    ["as sent", 12, [12, 12, 12, 12, 12]],
    ["a fraction: none said", 3.5, [null, null, 0, null, null]],
    ["too large to hold: none said", 1e308, [null, null, 0, null, null]],
  ])("%s", (_, sent, want) => {
    expect(read(sent)).toEqual(want);
  });
});

describe("the chat sessions' counts, drawn as they come", () => {
  const read = (n: unknown) => {
    const reply = v.parse(ChatSessionsReply, { sessions: [{ id: "s1", msg_count: n }], count: n });
    return [reply.count, reply.sessions[0]?.msg_count];
  };
  it.each([
    ["as sent", 12, [12, 12]],
    ["a fraction of a message or a session: 0, as an unreadable one", 4.5, [0, 0]],
    ["below zero: 0", -3, [0, 0]],
  ])("%s", (_, sent, want) => {
    expect(read(sent)).toEqual(want);
  });
});

describe("the storage counts, drawn as they come", () => {
  const read = (n: unknown) => {
    const usage = v.parse(StorageUsage, { signals: { total: n, read: n }, chat_sessions: n });
    const cleared = v.parse(ClearSessionsReply, { deleted: n });
    return [usage.signals.total, usage.signals.read, usage.chat_sessions, cleared.deleted];
  };
  it.each([
    ["as sent", 12, [12, 12, 12, 12]],
    ["a fraction of a signal or a session: none said", 3.5, [null, null, null, null]],
    ["too large to hold: none said", 1e308, [null, null, null, null]],
  ])("%s", (_, sent, want) => {
    expect(read(sent)).toEqual(want);
  });
});
