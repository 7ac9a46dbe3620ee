import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { json } from "../e2e/fakeEngine/server";
import { fakeEngineForEdgeTests } from "../e2e/fakeEngine/unitEdge";
import { api, offlineUser, probeHealth, probeLogin, probeToken } from "./api";
import { failureOf, getApiErrors, samplesShown, setAside, setToken } from "./connection";
import type { Prefs, SpreadDef } from "./replies";
import { sampleDigest, sampleSignals, sampleTrade } from "./sampleData";

const engine = await fakeEngineForEdgeTests();

/** The last request the engine saw, preflights aside. */
const lastRequest = () => engine.requests.filter((r) => r.method !== "OPTIONS").at(-1);

const enc = encodeURIComponent;
const JSON_TYPE = "application/json";

const prefs: Prefs = {
  alert_scope: "watched",
  alert_levels: ["high"],
  quiet_hours: { enabled: true, start: "23:00", end: "07:30" },
  quiet_allow: "none",
  badge_mode: "dot",
  order_amount: 2000,
  max_total_premium_pct: 0.2,
};
const spreadDef: SpreadDef = {
  id: "au-ag",
  name: "金银比",
  a: "XAU",
  b: "XAG",
  kind: "ratio",
  scale_a: 1,
  note: "",
};
const session = { id: "c_9", title: "新会话", updated_at: 1, msg_count: 2, device: "pc" };

interface Case {
  op: keyof typeof api;
  call: () => Promise<unknown>;
  method: string;
  path: string;
  query?: string;
  /** The exact body text; absent means no body and no content type. */
  body?: string;
}

const body = (value: unknown) => JSON.stringify(value);
const sc = "SC 原油主连";
const position = `/api/workbench/trade/positions/${enc(sc)}`;

const cases: Case[] = [
  // Health, account and users
  { op: "health", call: () => api.health(), method: "GET", path: "/api/health" },
  { op: "me", call: () => api.me(), method: "GET", path: "/api/me" },
  { op: "accounts", call: () => api.accounts(), method: "GET", path: "/api/admin/users" },
  {
    op: "createAccount",
    call: () => api.createAccount({ username: "ops", password: "p" }),
    method: "POST",
    path: "/api/admin/users",
    body: body({ username: "ops", password: "p" }),
  },
  {
    op: "updateAccount",
    call: () => api.updateAccount("u_trader", { disabled: true }),
    method: "PUT",
    path: "/api/admin/users/u_trader",
    body: body({ disabled: true }),
  },
  {
    op: "setCapital",
    call: () => api.setCapital("u_trader", { initial_cash: 50000 }),
    method: "POST",
    path: "/api/admin/users/u_trader/capital",
    body: body({ initial_cash: 50000, confirm: true }),
  },
  {
    op: "setMyCapital",
    call: () => api.setMyCapital({ initial_cash: 60000 }),
    method: "POST",
    path: "/api/me/capital",
    body: body({ initial_cash: 60000, confirm: true }),
  },
  {
    op: "deleteAccount",
    call: () => api.deleteAccount("u_trader", "trader"),
    method: "DELETE",
    path: "/api/admin/users/u_trader",
    body: body({ confirm: "trader" }),
  },
  {
    op: "bookArchives",
    call: () => api.bookArchives("u_trader"),
    method: "GET",
    path: "/api/admin/users/u_trader/archives",
  },
  {
    op: "changeMyPassword",
    call: () => api.changeMyPassword({ old_password: "test-pass", new_password: "longer-pass" }),
    method: "POST",
    path: "/api/me/password",
    body: body({ old_password: "test-pass", new_password: "longer-pass" }),
  },

  // Rules, signals and screeners
  { op: "chains", call: () => api.chains(), method: "GET", path: "/api/chains" },
  { op: "engine", call: () => api.engine(), method: "GET", path: "/api/workbench/engine" },
  {
    op: "signals",
    call: () => api.signals(),
    method: "GET",
    path: "/api/signals",
    query: "limit=50",
  },
  {
    op: "signals",
    call: () => api.signals(80, { rule_id: "", symbol: "SC 原油", since: 0, offset: 0 }),
    method: "GET",
    path: "/api/signals",
    query: `limit=80&symbol=SC+${enc("原油")}&since=0`,
  },
  {
    op: "signals",
    call: () => api.signals(20, { rule_id: "r&1", until: 0, offset: 40 }),
    method: "GET",
    path: "/api/signals",
    query: "limit=20&rule_id=r%261&until=0&offset=40",
  },
  {
    op: "markSignalsRead",
    call: () => api.markSignalsRead(["k1", "k2"]),
    method: "POST",
    path: "/api/workbench/signals/read",
    body: body({ keys: ["k1", "k2"] }),
  },
  {
    op: "markAllSignalsRead",
    call: () => api.markAllSignalsRead(),
    method: "POST",
    path: "/api/workbench/signals/read",
    body: body({ all: true }),
  },
  { op: "filters", call: () => api.filters(), method: "GET", path: "/api/workbench/filters" },
  {
    op: "screen",
    call: () => api.screen("momentum"),
    method: "GET",
    path: "/api/workbench/screen",
    query: "filter=momentum",
  },
  {
    op: "screen",
    call: () => api.screen("near-expiry", { full: true }),
    method: "GET",
    path: "/api/workbench/screen",
    query: "filter=near-expiry&full=1",
  },

  // Trade desk and paper account
  { op: "watchlist", call: () => api.watchlist(), method: "GET", path: "/api/watchlist" },
  {
    op: "pin",
    call: () => api.pin("CN.INE.sc2612"),
    method: "POST",
    path: "/api/watchlist/pin",
    body: body({ symbol: "CN.INE.sc2612" }),
  },
  {
    op: "unpin",
    call: () => api.unpin("CN.INE.sc2612"),
    method: "DELETE",
    path: "/api/watchlist/pin",
    query: "symbol=CN.INE.sc2612",
  },
  { op: "trade", call: () => api.trade(), method: "GET", path: "/api/workbench/trade" },
  { op: "fills", call: () => api.fills(), method: "GET", path: "/api/trade", query: "limit=200" },
  {
    op: "setPositionLines",
    call: () => api.setPositionLines(sc, { stop: 560, target: null }),
    method: "PUT",
    path: `${position}/lines`,
    body: body({ stop: 560, target: null }),
  },
  {
    op: "setPositionLock",
    call: () => api.setPositionLock(sc, true),
    method: "POST",
    path: `${position}/lock`,
    body: body({ locked: true }),
  },
  {
    op: "addPosition",
    call: () => api.addPosition(sc, 5000),
    method: "POST",
    path: `${position}/add`,
    body: body({ amount: 5000 }),
  },
  {
    op: "closePosition",
    call: () => api.closePosition(sc),
    method: "POST",
    path: `${position}/close`,
    body: "{}",
  },
  {
    op: "closePosition",
    call: () => api.closePosition(sc, { ratio: 0.5 }),
    method: "POST",
    path: `${position}/close`,
    body: body({ ratio: 0.5 }),
  },
  {
    op: "closeAllPositions",
    call: () => api.closeAllPositions(),
    method: "POST",
    path: "/api/workbench/trade/positions/close-all",
    body: "{}",
  },
  {
    op: "tradeLog",
    call: () => api.tradeLog(),
    method: "GET",
    path: "/api/workbench/trade-log",
    query: "days=1&limit=300",
  },
  {
    op: "tradeLog",
    call: () =>
      api.tradeLog({ days: 0, result: "reject", kind: "", symbol: "CN.INE.sc2612", limit: 50 }),
    method: "GET",
    path: "/api/workbench/trade-log",
    query: "days=0&result=reject&symbol=CN.INE.sc2612&limit=50",
  },
  { op: "paper", call: () => api.paper(), method: "GET", path: "/api/trade", query: "limit=1000" },
  {
    op: "paper",
    call: () => api.paper({ days: 0, closed_only: false, symbol: "" }),
    method: "GET",
    path: "/api/trade",
    query: "limit=1000",
  },
  {
    op: "paper",
    call: () =>
      api.paper({
        days: 7,
        symbol: "SC",
        rule_id: "",
        closed_only: true,
        instrument: "option",
        limit: 10,
      }),
    method: "GET",
    path: "/api/trade",
    query: "days=7&symbol=SC&closed_only=1&instrument=option&limit=10",
  },

  // Market data
  {
    op: "bars",
    call: () => api.bars("CN.INE.sc2612"),
    method: "GET",
    path: "/api/bars",
    query: "symbol=CN.INE.sc2612&timeframe=1m&limit=1500",
  },
  {
    op: "bars",
    call: () =>
      api.bars("CN.INE.sc2612", "5m", 300, {
        ma: "5,20,60",
        vma: "20",
        ref_ma: "1h:wma20,1d:wma20",
        macd: "12,26,9",
      }),
    method: "GET",
    path: "/api/bars",
    query:
      "symbol=CN.INE.sc2612&timeframe=5m&limit=300&ma=5%2C20%2C60&vma=20&ref_ma=1h%3Awma20%2C1d%3Awma20&macd=12%2C26%2C9",
  },
  {
    op: "bars",
    call: () => api.bars("CN.INE.sc2612", "1m", 240, { ma: "", macd: "" }),
    method: "GET",
    path: "/api/bars",
    query: "symbol=CN.INE.sc2612&timeframe=1m&limit=240",
  },
  {
    op: "intraday",
    call: () => api.intraday("CN.INE.sc2612"),
    method: "GET",
    path: "/api/intraday",
    query: "symbol=CN.INE.sc2612",
  },
  {
    op: "markers",
    call: () => api.markers("CN.INE.sc2612"),
    method: "GET",
    path: "/api/markers",
    query: "symbol=CN.INE.sc2612&timeframe=1m",
  },
  { op: "meta", call: () => api.meta(), method: "GET", path: "/api/meta" },
  {
    op: "session",
    call: () => api.session(),
    method: "GET",
    path: "/api/workbench/session",
    query: "scope=commodity",
  },

  // News
  { op: "digest", call: () => api.digest(), method: "GET", path: "/api/workbench/news/digest" },
  { op: "events", call: () => api.events(), method: "GET", path: "/api/workbench/news/events" },
  {
    op: "subscriptions",
    call: () => api.subscriptions(),
    method: "GET",
    path: "/api/workbench/news/subscriptions",
  },
  {
    op: "toggleSubscription",
    call: () => api.toggleSubscription("channel:sina", false),
    method: "POST",
    path: "/api/workbench/news/subscriptions/toggle",
    body: body({ id: "channel:sina", enabled: false }),
  },
  {
    op: "markNewsRead",
    call: () => api.markNewsRead(["n_1"]),
    method: "POST",
    path: "/api/workbench/news/read",
    body: body({ uids: ["n_1"] }),
  },
  {
    op: "markAllNewsRead",
    call: () => api.markAllNewsRead(),
    method: "POST",
    path: "/api/workbench/news/read",
    body: body({ all: true }),
  },
  {
    op: "clusterItems",
    call: () => api.clusterItems("energy"),
    method: "GET",
    path: "/api/workbench/news/cluster",
    query: "category=energy&offset=0&limit=40",
  },
  {
    op: "clusterItems",
    call: () => api.clusterItems("a b&c", 40, 20),
    method: "GET",
    path: "/api/workbench/news/cluster",
    query: "category=a%20b%26c&offset=40&limit=20",
  },
  {
    op: "newsItem",
    call: () => api.newsItem("n_2"),
    method: "GET",
    path: "/api/workbench/news/n_2",
  },
  { op: "morning", call: () => api.morning(), method: "GET", path: "/api/workbench/digest" },

  // Preferences and storage
  { op: "prefs", call: () => api.prefs(), method: "GET", path: "/api/workbench/prefs" },
  {
    op: "savePrefs",
    call: () => api.savePrefs(prefs),
    method: "PUT",
    path: "/api/workbench/prefs",
    body: body(prefs),
  },
  { op: "storage", call: () => api.storage(), method: "GET", path: "/api/workbench/storage" },

  // Chat sessions
  {
    op: "chatSessions",
    call: () => api.chatSessions(),
    method: "GET",
    path: "/api/workbench/chat/sessions",
  },
  {
    op: "saveChatSession",
    call: () => api.saveChatSession(session),
    method: "POST",
    path: "/api/workbench/chat/sessions",
    body: body(session),
  },
  {
    op: "deleteChatSession",
    call: () => api.deleteChatSession("c_1"),
    method: "DELETE",
    path: "/api/workbench/chat/sessions/c_1",
  },
  {
    op: "clearChatSessions",
    call: () => api.clearChatSessions(),
    method: "DELETE",
    path: "/api/workbench/chat/sessions",
  },

  // Research data
  {
    op: "resolveFinancials",
    call: () => api.resolveFinancials(["茅台", "00700"]),
    method: "GET",
    path: "/api/workbench/financials/resolve",
    query: `terms=${enc("茅台,00700")}`,
  },
  {
    op: "resolveFinancials",
    call: () => api.resolveFinancials([]),
    method: "GET",
    path: "/api/workbench/financials/resolve",
    query: "terms=",
  },
  {
    op: "financials",
    call: () => api.financials(["600519", "000858"]),
    method: "GET",
    path: "/api/workbench/financials",
    query: "codes=600519%2C000858&periods=8",
  },
  { op: "macro", call: () => api.macro(), method: "GET", path: "/api/workbench/macro" },
  {
    op: "macro",
    call: () => api.macro(true),
    method: "GET",
    path: "/api/workbench/macro",
    query: "force=true",
  },
  {
    op: "vix",
    call: () => api.vix("CN.SHFE.au2612"),
    method: "GET",
    path: "/api/workbench/vix",
    query: "uid=CN.SHFE.au2612&limit=130",
  },
  {
    op: "macroBars",
    call: () => api.macroBars("XAU"),
    method: "GET",
    path: "/api/workbench/macro/bars",
    query: "key=XAU",
  },
  { op: "sectors", call: () => api.sectors(), method: "GET", path: "/api/workbench/sectors" },
  {
    op: "ashareSectors",
    call: () => api.ashareSectors(),
    method: "GET",
    path: "/api/workbench/ashare/sectors",
    query: "kind=industry",
  },
  {
    op: "ashareSectors",
    call: () => api.ashareSectors("concept"),
    method: "GET",
    path: "/api/workbench/ashare/sectors",
    query: "kind=concept",
  },
  {
    op: "ashareKline",
    call: () => api.ashareKline("BK0100"),
    method: "GET",
    path: "/api/workbench/ashare/kline",
    query: "code=BK0100&klt=101&limit=250",
  },
  {
    op: "ashareStocks",
    call: () => api.ashareStocks("BK0100"),
    method: "GET",
    path: "/api/workbench/ashare/stocks",
    query: "code=BK0100&limit=100",
  },
  { op: "spreads", call: () => api.spreads(), method: "GET", path: "/api/workbench/spreads" },
  {
    op: "saveSpreadDefs",
    call: () => api.saveSpreadDefs([spreadDef]),
    method: "PUT",
    path: "/api/workbench/spreads/defs",
    body: body({ spreads: [spreadDef] }),
  },
  {
    op: "resetSpreadDefs",
    call: () => api.resetSpreadDefs(),
    method: "DELETE",
    path: "/api/workbench/spreads/defs",
  },
];

describe("every engine operation", () => {
  it("is covered by the table below", () => {
    expect(new Set(cases.map((c) => c.op))).toEqual(new Set(Object.keys(api)));
    expect(Object.keys(api)).toHaveLength(62);
  });

  it.each(cases)("$op → $method $path?$query", async (c) => {
    const reply = await c.call();
    const sent = lastRequest()!;
    expect(sent.method).toBe(c.method);
    expect(sent.path).toBe(c.path);
    expect(sent.query).toBe(c.query ?? "");
    expect(sent.body).toBe(c.body ?? "");
    expect(sent.headers["content-type"]).toBe(c.body === undefined ? undefined : JSON_TYPE);
    // The engine answered and the reply passed the client's shape check.
    expect(getApiErrors()).toEqual([]);
    expect(reply).not.toBeNull();
    expect(reply).not.toBe(false);
  });
});

describe("outside values cannot change which request is made", () => {
  const hostile = "../x?y=1&z#w";
  it.each([
    {
      call: () => api.updateAccount(hostile, {}),
      path: `/api/admin/users/${enc(hostile)}`,
      query: "",
    },
    { call: () => api.newsItem(hostile), path: `/api/workbench/news/${enc(hostile)}`, query: "" },
    {
      call: () => api.deleteChatSession(hostile),
      path: `/api/workbench/chat/sessions/${enc(hostile)}`,
      query: "",
    },
    {
      call: () => api.ashareKline(hostile),
      path: "/api/workbench/ashare/kline",
      query: `code=${enc(hostile)}&klt=101&limit=250`,
    },
    {
      call: () => api.vix(hostile, 5),
      path: "/api/workbench/vix",
      query: `uid=${enc(hostile)}&limit=5`,
    },
    { call: () => api.unpin(hostile), path: "/api/watchlist/pin", query: `symbol=${enc(hostile)}` },
  ])("$path?$query", async ({ call, path, query }) => {
    await call();
    expect(engine.requests).toHaveLength(1);
    expect(lastRequest()).toMatchObject({ path, query });
  });

  it("reaches the engine with the value as typed", async () => {
    let seen: string | undefined;
    engine.on("PUT", "/api/admin/users/:uid", (req) => {
      seen = req.params.uid;
      return json({ ok: true });
    });
    await api.updateAccount("a/b&c", {});
    expect(seen).toBe("a/b&c");
  });

  it.each(["..", ".", ""])("never sends the id %j, which names another resource", async (id) => {
    await expect(api.deleteChatSession(id)).resolves.toMatchObject({ ok: false });
    await expect(api.newsItem(id)).resolves.toBeNull();
    await expect(api.setCapital(id, { capital: 50000 })).resolves.toMatchObject({ ok: false });
    expect(engine.requests).toEqual([]);
    expect(getApiErrors()).toHaveLength(3);
  });
});

describe("offline fallbacks", () => {
  beforeEach(() => {
    engine.faults.down = true;
  });
  afterEach(() => {
    engine.faults.down = false;
  });

  it("marks the sample trade snapshot live with today's realised profit as the total", async () => {
    const trade = await api.trade();
    expect(trade).toMatchObject({
      live: true,
      realized_pnl_total: -188.2,
      realized_pnl_today: -188.2,
    });
    expect(trade.positions).toHaveLength(3);
  });

  it("answers the offline user for me", async () => {
    await expect(api.me()).resolves.toEqual(offlineUser);
  });

  it.each<{ name: string; call: () => Promise<unknown>; want: object | null }>([
    {
      name: "signals",
      call: () => api.signals(80),
      want: { total: 3, limit: 80, offset: 0, has_older: false, first_at: null, last_at: null },
    },
    {
      name: "screen without samples",
      call: () => api.screen("custom"),
      want: { filter_id: "custom", rows: [] },
    },
    { name: "session", call: () => api.session(), want: { state: "unknown", label: "时段未知" } },
    {
      name: "tradeLog",
      call: () => api.tradeLog(),
      want: { ok: false, rows: [], stats: null, detail: "" },
    },
    {
      name: "paper",
      call: () => api.paper(),
      want: {
        live: true,
        initial_cash: 0,
        stats: { drawdown_basis: "closed", sharpe_note: "", exit_mix: {}, win_rate: null },
      },
    },
    {
      name: "financials",
      call: () => api.financials(["600519"]),
      want: { companies: [], note: "拿不到财报接口（后端未启动，或界面处于样本数据模式）" },
    },
    { name: "macro", call: () => api.macro(), want: null },
    { name: "prefs", call: () => api.prefs(), want: null },
    {
      name: "deleteChatSession",
      call: () => api.deleteChatSession("c_1"),
      want: { ok: false, failure: { kind: "down", status: null } },
    },
  ])("$name", async ({ call, want }) => {
    const reply = await call();
    if (want === null) expect(reply).toBe(want);
    else expect(reply).toMatchObject(want);
  });

  const settled = () => new Promise((done) => setTimeout(done));

  it.each<[string, () => Promise<unknown>, boolean]>([
    ["health", () => api.health(), true],
    ["trade", () => api.trade(), true],
    ["screen with sample rows", () => api.screen("focussed"), true],
    ["screen of the user's filter", () => api.screen("custom"), false],
    ["me", () => api.me(), false],
    ["tradeLog", () => api.tradeLog(), false],
    ["macro", () => api.macro(), false],
  ])("%s tells whether sample data is handed out", async (_, call, want) => {
    expect(samplesShown.get()).toBe(false);
    const reply = await call();
    expect(samplesShown.get()).toBe(want);
    setAside(reply);
    await settled();
    expect(samplesShown.get()).toBe(false);
  });

  it("counts sample data as shown until each copy is set aside or the read answers", async () => {
    const first = await api.health();
    const second = await api.health();
    setAside(second);
    await settled();
    // The first copy is still on someone's screen.
    expect(samplesShown.get()).toBe(true);
    setAside(first);
    await settled();
    expect(samplesShown.get()).toBe(false);

    await api.digest();
    engine.faults.down = false;
    await api.digest();
    expect(samplesShown.get()).toBe(false);
  });

  it("keeps the screen basis for filters that have one", async () => {
    const focussed = await api.screen("focussed");
    expect(focussed.basis).toBe("monitored");
    expect(focussed.rows).toHaveLength(6);
    expect("basis" in (await api.screen("momentum"))).toBe(false);
  });

  it("hands out copies that a caller may change without touching the next answer", async () => {
    const first = await api.trade();
    first.positions.length = 0;
    first.cash = 0;
    const digest = await api.digest();
    digest.clusters[0]!.items.reverse();
    const signals = await api.signals();
    signals.signals.sort((a, b) => a.fired_at - b.fired_at);
    const user = await api.me();
    user.perms.paper = 1;

    expect((await api.trade()).positions).toHaveLength(3);
    expect((await api.digest()).clusters[0]!.items.map((n) => n.id)).toEqual(["n_2", "n_3"]);
    expect((await api.signals()).signals.map((s) => s.dedup_key)).toEqual(
      sampleSignals.map((s) => s.dedup_key),
    );
    expect((await api.me()).perms.paper).toBe(0);
    expect(sampleTrade.realized_pnl_total).toBe(1240.6);
  });

  it("keeps the shared sample sets frozen", () => {
    expect(Object.isFrozen(sampleTrade.positions[0])).toBe(true);
    expect(Object.isFrozen(sampleDigest.clusters[0]!.items)).toBe(true);
    expect(Object.isFrozen(offlineUser.perms)).toBe(true);
  });
});

describe("reply shapes", () => {
  it.each([
    { name: "null for an object", reply: null },
    { name: "a list for an object", reply: [1, 2] },
    { name: "a number", reply: 7 },
  ])("falls back on $name", async ({ reply }) => {
    engine.on("GET", "/api/workbench/trade", () => json(reply));
    engine.on("GET", "/api/workbench/macro", () => json(reply));
    expect((await api.trade()).realized_pnl_total).toBe(-188.2);
    await expect(api.macro()).resolves.toBeNull();
    expect(getApiErrors()).toMatchObject([
      { path: "/api/workbench/trade", message: "回复格式不符" },
      { path: "/api/workbench/macro", message: "回复格式不符" },
    ]);
  });

  it("reads a missing or wrong list as empty and keeps the rest", async () => {
    engine.on("GET", "/api/watchlist", () => json({ slots: 4, markets: null }));
    engine.on("GET", "/api/me", () => json({ uid: "u", username: "x", perms: null }));
    await expect(api.watchlist()).resolves.toEqual({ slots: 4, markets: [] });
    await expect(api.me()).resolves.toMatchObject({
      username: "x",
      perms: { rules: 0, paper: 0, ai: 0, capital: 0 },
    });
    expect(getApiErrors()).toEqual([]);
  });

  // An account that says nothing of its positions must not read as one holding none.
  it.each([
    { name: "without positions", reply: { live: true, cash: 5 } },
    { name: "with null positions", reply: { live: true, cash: 5, positions: null } },
    { name: "with positions that are no list", reply: { live: true, positions: { SC: {} } } },
  ])("cannot read a trade snapshot $name", async ({ reply }) => {
    engine.on("GET", "/api/workbench/trade", () => json(reply));
    engine.on("POST", "/api/workbench/trade/positions/:key/lock", () =>
      json({ ok: true, trade: reply }),
    );
    const trade = await api.trade();
    expect(failureOf(trade)).not.toBeNull();
    expect(trade.realized_pnl_total).toBe(-188.2);
    expect(getApiErrors()).toMatchObject([
      { path: "/api/workbench/trade", message: "回复格式不符" },
    ]);
    // An action's reply carrying such an account carries none: the page reads the account again.
    const locked = await api.setPositionLock("SC", true);
    expect(locked).toMatchObject({ ok: true, data: { ok: true } });
    expect(locked.ok && locked.data?.trade).toBeUndefined();
  });

  it("falls back when a list is answered with an object", async () => {
    engine.on("GET", "/api/workbench/filters", () => json({ filters: [] }));
    await expect(api.filters()).resolves.toHaveLength(4);
  });
});

describe("large replies", () => {
  // A task is queued the moment the test's reply has been parsed; a read that handed the reply
  // over within the task that read it would resolve before that task runs.
  it.each([
    { name: "a short list in the task that read it", count: 3, order: ["reply", "task"] },
    { name: "thousands of items in a task after it", count: 2000, order: ["task", "reply"] },
  ])("hands over $name", async ({ count, order }) => {
    const signals = Array.from({ length: count }, (_, i) => ({
      ...sampleSignals[0],
      rule_id: "large-reply-probe",
      dedup_key: `K${i}`,
    }));
    engine.on("GET", "/api/signals", () => json({ total: count, signals }));
    const seen: string[] = [];
    const parse = JSON.parse;
    const spy = vi.spyOn(JSON, "parse").mockImplementation((text: string, reviver) => {
      if (text.includes("large-reply-probe")) {
        const { port1, port2 } = new MessageChannel();
        port1.onmessage = () => {
          port1.close();
          seen.push("task");
        };
        port2.postMessage(null);
      }
      return parse(text, reviver);
    });
    try {
      const page = await api.signals(50).finally(() => seen.push("reply"));
      expect(page.signals).toHaveLength(count);
      await vi.waitFor(() => expect(seen).toHaveLength(2));
      expect(seen).toEqual(order);
    } finally {
      spy.mockRestore();
    }
  });
});

describe("single article read", () => {
  it("sends no token and raises no login event on 401", async () => {
    setToken("test-token-admin");
    let raised = 0;
    const count = () => raised++;
    window.addEventListener("desk:unauthorized", count);
    try {
      engine.on("GET", "/api/workbench/news/:id", () => json({ error: "no" }, 401));
      await expect(api.newsItem("n_2")).resolves.toBeNull();
      expect(lastRequest()!.headers.authorization).toBeUndefined();
      expect(raised).toBe(0);
      expect(getApiErrors()).toMatchObject([
        { path: "/api/workbench/news/n_2", message: "401 Unauthorized" },
      ]);
    } finally {
      window.removeEventListener("desk:unauthorized", count);
    }
  });
});

describe("address probes", () => {
  it("give up on an engine that takes the request and never answers", async () => {
    engine.faults.hang = true;
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    try {
      const reply = probeHealth(engine.url);
      await expect.poll(() => engine.requests.length).toBe(1);
      await vi.advanceTimersByTimeAsync(15_000);
      await expect(reply).resolves.toEqual({
        reached: false,
        error: "请求超时：15 秒没有回复",
      });
    } finally {
      vi.useRealTimers();
    }
  });

  it("log in, check the token and read the health without touching the registry", async () => {
    const health = await probeHealth(`${engine.url}/`);
    expect(health).toMatchObject({
      reached: true,
      status: 200,
      json: { auth: { password: true } },
    });

    const wrong = await probeLogin(engine.url, "admin", "nope");
    expect(wrong).toMatchObject({ reached: true, status: 401 });
    const login = await probeLogin(engine.url, "admin", "test-pass");
    expect(login).toMatchObject({ reached: true, ok: true, json: { token: "test-token-admin" } });
    expect(lastRequest()!.headers["content-type"]).toBe(JSON_TYPE);

    await expect(probeToken(engine.url, " bad ")).resolves.toMatchObject({ status: 401 });
    expect(lastRequest()!.headers.authorization).toBe("Bearer bad");
    await expect(probeToken(engine.url, "  ")).resolves.toMatchObject({ status: 200 });
    expect(lastRequest()!.headers.authorization).toBeUndefined();

    engine.faults.malformedJson = true;
    await expect(probeHealth(engine.url)).resolves.toMatchObject({ status: 200, json: undefined });
    engine.faults.down = true;
    await expect(probeHealth(engine.url)).resolves.toMatchObject({ reached: false });
    expect(getApiErrors()).toEqual([]);
  });

  it("is locked out after repeated wrong passwords", async () => {
    for (let i = 0; i < 5; i++) await probeLogin(engine.url, "admin", "nope");
    await expect(probeLogin(engine.url, "admin", "test-pass")).resolves.toMatchObject({
      status: 429,
    });
  });
});

describe("write replies", () => {
  type Reply = { status: number; json?: unknown; body?: string };
  interface WriteCase {
    name: string;
    route: [string, string];
    call: () => Promise<unknown>;
    /** A 2xx body the page could not read. */
    bad: unknown;
    good: unknown;
    /** What the page gets of the good body. */
    read: unknown;
  }
  const closeReply = { ok: true, warning: "临近收盘", trade: null, extra: 1 };
  it.each<WriteCase>([
    {
      name: "closePosition",
      route: ["POST", "/api/workbench/trade/positions/:key/close"],
      call: () => api.closePosition(sc),
      bad: [closeReply],
      good: closeReply,
      read: { ok: true, warning: "临近收盘" },
    },
    {
      name: "closeAllPositions",
      route: ["POST", "/api/workbench/trade/positions/close-all"],
      call: () => api.closeAllPositions(),
      bad: "done",
      good: { closed: 2, results: [null, { ok: true, code: "sc2612" }] },
      read: { closed: 2, skipped: [], results: [{ ok: true, code: "sc2612" }] },
    },
    {
      name: "pin",
      route: ["POST", "/api/watchlist/pin"],
      call: () => api.pin(sc),
      bad: true,
      good: { watched: "yes", ok: true },
      read: { ok: true },
    },
    {
      name: "toggleSubscription",
      route: ["POST", "/api/workbench/news/subscriptions/toggle"],
      call: () => api.toggleSubscription("category:energy", false),
      bad: { subscriptions: [] },
      good: [null, { id: "category:energy", label: "能源", kind: "category", enabled: false }],
      read: [{ id: "category:energy", enabled: false }],
    },
    {
      name: "savePrefs",
      route: ["PUT", "/api/workbench/prefs"],
      call: () => api.savePrefs(prefs),
      bad: [prefs],
      good: { prefs: "lost" },
      read: {},
    },
    {
      name: "changeMyPassword",
      route: ["POST", "/api/me/password"],
      call: () => api.changeMyPassword({ old_password: "a", new_password: "b" }),
      bad: "t-new",
      good: { token: "t-new" },
      read: { token: "t-new" },
    },
    {
      name: "clearChatSessions",
      route: ["DELETE", "/api/workbench/chat/sessions"],
      call: () => api.clearChatSessions(),
      bad: [],
      good: { deleted: "3" },
      read: { deleted: null },
    },
    {
      name: "resetSpreadDefs",
      route: ["DELETE", "/api/workbench/spreads/defs"],
      call: () => api.resetSpreadDefs(),
      bad: "reset",
      good: { pairs: [], defs: [] },
      read: { pairs: [] },
    },
  ])("$name: a reply it cannot read fails, no body or a plain text is done", async (c) => {
    let reply: Reply = { status: 200, json: c.bad };
    engine.on(c.route[0], c.route[1], () => reply);
    await expect(c.call()).resolves.toEqual({
      ok: false,
      failure: { kind: "down", message: "回复格式不符", status: 200 },
    });
    expect(getApiErrors().map((e) => e.message)).toEqual(["回复格式不符"]);

    reply = { status: 204 };
    await expect(c.call()).resolves.toEqual({ ok: true, data: null });
    reply = { status: 200, body: "OK" };
    await expect(c.call()).resolves.toEqual({ ok: true, data: null });
    reply = { status: 200, json: c.good };
    await expect(c.call()).resolves.toMatchObject({ ok: true, data: c.read });
  });

  it.each<[string, unknown, object]>([
    ["ok true without the list is done, as with no body", { ok: true }, { ok: true, data: null }],
    [
      "ok false is a failure",
      { ok: false, error: "未知订阅" },
      { ok: false, failure: { kind: "down", status: 200 } },
    ],
  ])("toggleSubscription: %s", async (_, answer, want) => {
    engine.on("POST", "/api/workbench/news/subscriptions/toggle", () => json(answer));
    await expect(api.toggleSubscription("channel:jin10", true)).resolves.toMatchObject(want);
  });

  // Only a reply that says ok true is done: anything else is a failure, whatever else it carries.
  const notDone: [string, unknown][] = [
    ["ok as text", { ok: "false" }],
    ["ok 0", { ok: 0 }],
    ["ok null", { ok: null }],
    ["an empty error", { error: "" }],
    ["another field only", { detail: "已受理" }],
    ["an empty object", {}],
    ["a fresh account without ok", { trade: null, warning: "临近收盘" }],
  ];
  it.each<[string, unknown, boolean]>([
    ["ok true is done", { ok: true }, true],
    ["ok false is refused", { ok: false, error: "不在交易时段" }, false],
    ...notDone.map(([name, answer]): [string, unknown, boolean] => [name, answer, false]),
  ])("a position action's reply: %s", async (_, answer, done) => {
    engine.on("POST", "/api/workbench/trade/positions/:key/close", () => json(answer));
    await expect(api.closePosition(sc)).resolves.toMatchObject({ ok: true, data: { ok: done } });
  });

  it("a close-all counts as closed only the positions whose result says ok true", async () => {
    const results = [
      { ok: true, code: "a" },
      ...notDone.map(([, r], i) => ({ code: `b${i}`, ...(r as object) })),
    ];
    engine.on("POST", "/api/workbench/trade/positions/close-all", () => json({ results }));
    const sent = await api.closeAllPositions();
    expect(sent.ok && sent.data?.results.map((r) => r.ok)).toEqual([
      true,
      ...notDone.map(() => false),
    ]);
  });

  it.each<[string, () => Promise<unknown>, [string, string]]>([
    ["createAccount", () => api.createAccount({ username: "x" }), ["POST", "/api/admin/users"]],
    ["markAllNewsRead", () => api.markAllNewsRead(), ["POST", "/api/workbench/news/read"]],
  ])("%s reads no content: any reply is done", async (_, call, [method, path]) => {
    engine.on(method, path, () => ({ status: 200, json: ["anything"] }));
    await expect(call()).resolves.toMatchObject({ ok: true });
  });
});
