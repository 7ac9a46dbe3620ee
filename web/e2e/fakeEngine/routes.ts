// The fake engine's answers: every operation of the page's engine client, with a small mutable
// state so that writes show up in later reads. All data is deterministic relative to the clock.

import type {
  ChainsReply,
  EngineStatus,
  HealthReport,
  NewsItem,
  Position,
  Signal,
  Subscription,
  TradeSnapshot,
} from "../../foundation/records";
import { positionKey } from "../../foundation/records";
import type {
  Account,
  ChatSessionInfo,
  PaperReport,
  Prefs,
  SpreadBoard,
  SpreadDef,
  TradeLogEntry,
  Watchlist,
} from "../../foundation/replies";
import {
  sampleChains,
  sampleDigest,
  sampleEngine,
  sampleFilters,
  sampleHealth,
  sampleMorningBrief,
  sampleNews,
  sampleScreenBasis,
  sampleScreenRows,
  sampleSignals,
  sampleSubscriptions,
  sampleTrade,
} from "../../foundation/sampleData";
import {
  dailyMas,
  fakeSymbols,
  hashText,
  macdSeries,
  maSeries,
  makeBars,
  makeDailyBars,
  tradingDayOf,
} from "./marketData";
import { json, type FakeHandler, type FakeReply, type FakeUser } from "./types";

export const testUsers: readonly FakeUser[] = [
  {
    uid: "u_admin",
    username: "admin",
    password: "test-pass",
    token: "test-token-admin",
    is_admin: true,
    perms: { rules: 1, paper: 1, ai: 1, capital: 1 },
  },
  {
    uid: "u_trader",
    username: "trader",
    password: "trade-pass",
    token: "test-token-trader",
    is_admin: false,
    perms: { rules: 0, paper: 1, ai: 1, capital: 0 },
  },
];

const clone = <T>(value: unknown): T => structuredClone(value) as T;

const defaultPrefs: Prefs = {
  alert_scope: "all",
  alert_levels: ["high", "normal", "low"],
  quiet_hours: { enabled: false, start: "23:00", end: "07:30" },
  quiet_allow: "high",
  badge_mode: "unread",
  order_amount: null,
  max_total_premium_pct: null,
};

const builtinSpreads: SpreadDef[] = [
  { id: "au-ag", name: "金银比", a: "XAU", b: "XAG", kind: "ratio", scale_a: 1, note: "" },
  { id: "sc-fu", name: "原油-燃油", a: "SC", b: "FU", kind: "spread", scale_a: 1, note: "" },
];

const macroCatalog = [
  { key: "SPX", name: "标普500", group: "权益" },
  { key: "CSI300", name: "沪深300", group: "权益" },
  { key: "US10Y", name: "美债10年", group: "固收" },
  { key: "USDCNH", name: "离岸人民币", group: "汇率" },
  { key: "XAU", name: "黄金", group: "贵金属" },
  { key: "XAG", name: "白银", group: "贵金属" },
  { key: "SC", name: "原油", group: "能源" },
  { key: "FU", name: "燃料油", group: "能源" },
  { key: "CU", name: "铜", group: "工业金属" },
  { key: "BTC", name: "比特币", group: "加密" },
];

const financialCompanies: Record<string, { name: string; code: string; market: string }> = {
  "600519": { name: "贵州茅台", code: "600519", market: "SH" },
  茅台: { name: "贵州茅台", code: "600519", market: "SH" },
  "000858": { name: "五粮液", code: "000858", market: "SZ" },
  五粮液: { name: "五粮液", code: "000858", market: "SZ" },
  "00700": { name: "腾讯控股", code: "00700", market: "HK" },
  腾讯: { name: "腾讯控股", code: "00700", market: "HK" },
};

/** Everything a write can change; `reset()` builds it anew. */
export class EngineState {
  now = Math.floor(Date.now() / 1000);
  signals: Signal[] = clone(sampleSignals);
  trade: TradeSnapshot = { ...clone<TradeSnapshot>(sampleTrade), live: true, instrument: "option" };
  pins: string[] = ["CN.SHFE.au2612"];
  subscriptions: Subscription[] = clone(sampleSubscriptions);
  prefs: Prefs | null = null;
  chatSessions: ChatSessionInfo[] = [
    { id: "c_1", title: "原油回撤怎么看", updated_at: this.now - 3600, msg_count: 4, device: "pc" },
    {
      id: "c_2",
      title: "PTA 加工费",
      updated_at: this.now - 86400,
      msg_count: 2,
      device: "mobile",
    },
  ];
  spreadDefs: SpreadDef[] | null = null;
  accounts: Account[] = testUsers.map((u, i) => ({
    uid: u.uid,
    username: u.username,
    is_admin: u.is_admin,
    disabled: false,
    created_at: this.now - 30 * 86400 * (i + 1),
    last_login_at: this.now - 3600 * (i + 1),
    perms: { ...u.perms },
    book: { equity: 79612.8, initial_cash: 80000, positions: 3, live: true },
    initial_cash_setting: 80000,
  }));
  failedLogins = 0;
}

function findPosition(state: EngineState, key: string): Position | undefined {
  return state.trade.positions.find((p) => p.symbol === key || p.code === key);
}

function recomputeTrade(state: EngineState): void {
  const t = state.trade;
  t.unrealized_pnl = t.positions.reduce((s, p) => s + (p.unrealized_pnl ?? 0), 0);
  t.position_value = t.positions.reduce((s, p) => s + (p.last_price ?? p.avg_price) * p.qty, 0);
  t.equity = Number(((t.cash ?? 0) + t.position_value).toFixed(2));
}

function signalPage(state: EngineState, q: URLSearchParams) {
  const limit = Number(q.get("limit") ?? 50);
  const offset = Number(q.get("offset") ?? 0);
  const since = q.get("since");
  const until = q.get("until");
  const matching = state.signals
    .filter((s) => !q.get("rule_id") || s.rule_id === q.get("rule_id"))
    .filter((s) => !q.get("symbol") || s.symbol === q.get("symbol"))
    .filter((s) => since === null || s.fired_at >= Number(since))
    .filter((s) => until === null || s.fired_at <= Number(until))
    .sort((a, b) => b.fired_at - a.fired_at);
  const page = matching.slice(offset, offset + limit);
  return {
    total: matching.length,
    offset,
    limit,
    has_older: offset + limit < matching.length,
    signals: page,
    first_at: matching.at(-1)?.fired_at ?? null,
    last_at: matching[0]?.fired_at ?? null,
    unread: state.signals.filter((s) => !s.read).length,
  };
}

function watchlist(state: EngineState): Watchlist {
  const entry = (symbol: string, pinned: boolean) => {
    const signal = state.signals.find((s) => s.symbol === symbol);
    return {
      symbol,
      dedup_key: signal?.dedup_key,
      direction: signal?.direction ?? "neutral",
      pinned,
      known: fakeSymbols.some((s) => s.uid === symbol),
      watched: !pinned,
      rule_id: signal?.rule_id,
      fired_at: signal?.fired_at ?? null,
    };
  };
  const watched = ["CN.INE.sc2612", "CN.CZCE.TA601", "CN.SHFE.fu2601"];
  const cn = [...watched.map((s) => entry(s, false)), ...state.pins.map((s) => entry(s, true))];
  return {
    slots: 9,
    markets: [
      { key: "CN", label: "国内期货", entries: cn, pinned_over_slots: 0 },
      {
        key: "CRYPTO",
        label: "加密",
        entries: [entry("CRYPTO.OKX.BTC-USDT-SWAP", false)],
        pinned_over_slots: 0,
      },
    ],
  };
}

function paperReport(state: EngineState, q: URLSearchParams): PaperReport {
  const fills = state.trade.positions.map((p, i) => ({
    id: i + 1,
    ts: state.now - 3600 * (i + 1),
    symbol: p.symbol,
    instrument: p.instrument ?? "futures",
    kind: "entry",
    side: p.direction === "short" ? "sell" : "buy",
    qty: p.qty,
    price: p.avg_price,
    fee: 5,
    realized: null,
    rule_id: "trend-pullback-m15",
    signal_key: state.signals[i]?.dedup_key ?? "",
  }));
  const symbol = q.get("symbol");
  const limit = Number(q.get("limit") ?? 1000);
  const matching = fills.filter((f) => !symbol || f.symbol === symbol).slice(0, limit);
  return {
    live: true,
    fills: matching,
    total_fills: matching.length,
    trades: [],
    stats: {
      closed_trades: 4,
      instrument: "futures",
      win_rate: 0.5,
      profit_factor: 1.6,
      payoff: 1.6,
      expectancy: 310.15,
      net_pnl: 1240.6,
      gross_pnl: 1280.6,
      total_fees: 40,
      fee_share: 0.03,
      avg_r: 0.8,
      r_kind: "r",
      avg_return: 0.012,
      avg_premium: null,
      total_premium: 0,
      premium_return: null,
      avg_win: 1000.3,
      avg_loss: -380,
      largest_win: 1400,
      largest_loss: -420,
      std_pnl: 720.4,
      sharpe: 1.3,
      daily_vol: 0.011,
      trading_days: 5,
      sharpe_note: "",
      best_day: 1400,
      worst_day: -420,
      drawdown_basis: "equity",
      max_drawdown: 0.021,
      exit_mix: { target: 2, stop: 2 },
      target_rate: 0.5,
      stop_rate: 0.5,
      early_rate: 0,
      expiry_rate: 0,
    },
    by_instrument: [],
    by_rule: [
      {
        key: "trend-pullback-m15",
        rule_id: "trend-pullback-m15",
        thin: true,
        closed_trades: 4,
        win_rate: 0.5,
        avg_r: 0.8,
        net_pnl: 1240.6,
      },
    ],
    by_symbol: [],
    equity_curve: [0, 1, 2, 3].map((i) => ({
      ts: state.now - (4 - i) * 86400,
      equity: 80000 + i * 310,
    })),
    equity_daily: [0, 1, 2, 3].map((i) => ({
      day: tradingDayOf(state.now - (4 - i) * 86400),
      equity: 80000 + i * 340,
    })),
    initial_cash: 80000,
    summary: { unrealized_pnl: state.trade.unrealized_pnl },
  };
}

function tradeLogRows(state: EngineState): TradeLogEntry[] {
  return [
    {
      id: "l_1",
      ts: state.now - 600,
      first_ts: state.now - 600,
      count: 1,
      result: "fill",
      result_label: "成交",
      tone: "green",
      kind_label: "开仓",
      symbol: "CN.INE.sc2612",
      code: "sc2612",
      source: "trend-pullback-m15",
      reason: "signal",
      reason_label: "信号开仓",
      detail: "",
      metrics: { price: 578.4, qty: 2 },
    },
    {
      id: "l_2",
      ts: state.now - 1800,
      first_ts: state.now - 2400,
      count: 3,
      result: "reject",
      result_label: "拒绝",
      tone: "amber",
      kind_label: "开仓",
      symbol: "CN.CZCE.TA601",
      code: "TA601",
      source: "range-break-1m",
      reason: "premium_cap",
      reason_label: "权利金上限",
      detail: "持仓权利金已达上限",
      metrics: { premium_room: 0 },
    },
  ];
}

function spreadBoard(state: EngineState): SpreadBoard {
  const defs = state.spreadDefs ?? builtinSpreads;
  return {
    pairs: defs.map((d) => {
      const bars = makeDailyBars(`spread:${d.id}`, 120, state.now);
      const last = bars.at(-1)?.c ?? 0;
      return {
        id: d.id,
        name: d.name,
        aname: d.a,
        bname: d.b,
        kind: d.kind,
        note: d.note,
        stats: {
          cur: last,
          chg1: 0.4,
          chg20: -1.2,
          chg_unit: "%",
          days: 250,
          mean: last,
          sd: 2.1,
          pct: 55,
          min: last * 0.9,
          max: last * 1.1,
        },
        bars,
        ...dailyMas(bars),
      };
    }),
    skipped: [],
    defs,
    source: state.spreadDefs ? "user" : "builtin",
    ok: true,
  };
}

function macroBoard(state: EngineState) {
  return {
    assets: macroCatalog.map((a) => {
      const bars = makeDailyBars(a.key, 130, state.now);
      const last = bars.at(-1)?.c ?? 0;
      const change = (n: number) => {
        const base = bars.at(-1 - n)?.c;
        return base ? Number((((last - base) / base) * 100).toFixed(2)) : null;
      };
      return {
        ...a,
        src: "fake",
        last,
        chg1: change(1),
        chg5: change(5),
        chg20: change(20),
        chg60: change(60),
        chg120: change(120),
        ytd: change(100),
        ytd_from: bars[0]?.d ?? "",
        ytd_partial: false,
        asof: bars.at(-1)?.d ?? "",
        spark: bars.slice(-30).map((b) => b.c),
        bars,
        ...dailyMas(bars),
      };
    }),
    missing: [{ key: "VIX", name: "波动率指数", group: "权益", error: "数据源超时" }],
    asof: tradingDayOf(state.now),
    counts: { missing: 1 },
  };
}

function actionResult(state: EngineState, extra: Record<string, unknown> = {}): FakeReply {
  recomputeTrade(state);
  return json({ ok: true, trade: state.trade, ...extra });
}

const needsAdmin = (user: FakeUser): FakeReply | null =>
  user.is_admin ? null : json({ error: "forbidden" }, 403);

const record = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};

/** The route table: "METHOD /path/:param" to handler. */
export function engineRoutes(state: EngineState): Record<string, FakeHandler> {
  return {
    // Health, account and users
    "GET /api/health": () =>
      json({
        ...clone<HealthReport>(sampleHealth),
        now_ts: state.now,
        auth: { password: true, token: true },
      }),
    "GET /api/me": ({ user }) => {
      const account = state.accounts.find((a) => a.uid === user.uid);
      return json({
        uid: user.uid,
        username: user.username,
        role: user.is_admin ? "admin" : "member",
        is_admin: user.is_admin,
        perms: account?.perms ?? user.perms,
        labels: {},
        book: account?.book ?? null,
      });
    },
    "GET /api/admin/users": ({ user }) => needsAdmin(user) ?? json({ users: state.accounts }),
    "POST /api/admin/users": ({ user, json: body }) => {
      const denied = needsAdmin(user);
      if (denied) return denied;
      const fields = record(body);
      const username = String(fields.username ?? "");
      if (!username) return json({ error: "username required" }, 400);
      if (state.accounts.some((a) => a.username === username)) {
        return json({ error: "exists" }, 409);
      }
      const account: Account = {
        uid: `u_${username}`,
        username,
        is_admin: fields.is_admin === true,
        disabled: false,
        created_at: state.now,
        last_login_at: null,
        perms: { rules: 0, paper: 1, ai: 1, capital: 0, ...record(fields.perms) },
        book: null,
      };
      state.accounts.push(account);
      return json({ ok: true, user: account });
    },
    "PUT /api/admin/users/:uid": ({ user, params, json: body }) => {
      const denied = needsAdmin(user);
      if (denied) return denied;
      const account = state.accounts.find((a) => a.uid === params.uid);
      if (!account) return json({ error: "not found" }, 404);
      const { password: _ignored, ...fields } = record(body);
      Object.assign(account, fields);
      return json({ ok: true, user: account });
    },
    "POST /api/admin/users/:uid/capital": ({ user, params, json: body }) => {
      const account = state.accounts.find((a) => a.uid === params.uid);
      if (!account) return json({ error: "not found" }, 404);
      if (record(body).confirm !== true) return json({ error: "confirm required" }, 400);
      return needsAdmin(user) ?? json({ ok: true });
    },
    "POST /api/me/capital": ({ json: body }) =>
      record(body).confirm === true ? json({ ok: true }) : json({ error: "confirm required" }, 400),
    "DELETE /api/admin/users/:uid": ({ user, params, json: body }) => {
      const account = state.accounts.find((a) => a.uid === params.uid);
      if (!account) return json({ error: "not found" }, 404);
      if (record(body).confirm !== account.username) return json({ error: "confirm" }, 400);
      const denied = needsAdmin(user);
      if (denied) return denied;
      state.accounts = state.accounts.filter((a) => a !== account);
      return json({ ok: true });
    },
    "GET /api/admin/users/:uid/archives": () => json({ archives: [] }),
    "POST /api/me/password": ({ user, json: body }) => {
      const { old_password, new_password } = record(body);
      if (old_password !== user.password) return json({ error: "old password" }, 400);
      if (typeof new_password !== "string" || new_password.length < 6) {
        return json({ error: "weak password" }, 400);
      }
      // Users are fixed here, so the "new" token is the one the session already holds.
      return json({ ok: true, token: user.token });
    },

    // Rules, signals and screeners
    "GET /api/chains": () =>
      json({ live: true, chains: clone(sampleChains) } satisfies ChainsReply),
    "GET /api/workbench/engine": () =>
      json({ ...clone<EngineStatus>(sampleEngine), last_beat: state.now - 5 }),
    "GET /api/signals": ({ query }) => json(signalPage(state, query)),
    "POST /api/workbench/signals/read": ({ json: body }) => {
      const { keys, all } = record(body);
      const wanted = Array.isArray(keys) ? new Set(keys) : null;
      let marked = 0;
      for (const s of state.signals) {
        if (all === true || wanted?.has(s.dedup_key)) {
          if (!s.read) marked++;
          s.read = true;
        }
      }
      return json({ ok: true, marked });
    },
    "GET /api/workbench/filters": () => json(sampleFilters),
    "GET /api/workbench/screen": ({ query }) => {
      const id = query.get("filter") ?? "";
      const reply: Record<string, unknown> = {
        filter_id: id,
        rows: sampleScreenRows.filter((r) => r.filter_id === id),
      };
      if (sampleScreenBasis[id]) reply.basis = sampleScreenBasis[id];
      return json(reply);
    },

    // Trade desk and paper account
    "GET /api/watchlist": () => json(watchlist(state)),
    "POST /api/watchlist/pin": ({ json: body }) => {
      const symbol = String(record(body).symbol ?? "");
      if (!symbol) return json({ error: "symbol required" }, 400);
      if (!state.pins.includes(symbol)) state.pins.push(symbol);
      return json({ ok: true, symbol, pinned: true, watched: false });
    },
    "DELETE /api/watchlist/pin": ({ query }) => {
      const symbol = query.get("symbol") ?? "";
      state.pins = state.pins.filter((s) => s !== symbol);
      return json({ ok: true, removed: symbol, watched: false });
    },
    "GET /api/workbench/trade": () => {
      recomputeTrade(state);
      return json(state.trade);
    },
    "GET /api/trade": ({ query }) => json(paperReport(state, query)),
    "PUT /api/workbench/trade/positions/:key/lines": ({ params, json: body }) => {
      const position = findPosition(state, params.key!);
      if (!position) return json({ ok: false, error: "没有这个持仓" }, 404);
      const lines = record(body);
      if ("stop" in lines) position.stop = lines.stop as number | null;
      if ("target" in lines) position.target = lines.target as number | null;
      return actionResult(state);
    },
    "POST /api/workbench/trade/positions/:key/lock": ({ params, json: body }) => {
      const position = findPosition(state, params.key!);
      if (!position) return json({ ok: false, error: "没有这个持仓" }, 404);
      position.locked = record(body).locked === true;
      return actionResult(state);
    },
    "POST /api/workbench/trade/positions/:key/add": ({ params, json: body }) => {
      const position = findPosition(state, params.key!);
      if (!position) return json({ ok: false, error: "没有这个持仓" }, 404);
      const amount = Number(record(body).amount);
      const price = position.last_price ?? position.avg_price;
      const qty = Math.floor(amount / price);
      if (!(qty > 0)) return json({ ok: false, error: "金额不足一手" });
      position.avg_price = (position.avg_price * position.qty + price * qty) / (position.qty + qty);
      position.qty += qty;
      state.trade.cash = (state.trade.cash ?? 0) - price * qty;
      return actionResult(state, { fill: { qty, price, fee: 5 } });
    },
    "POST /api/workbench/trade/positions/:key/close": ({ params, json: body }) => {
      const position = findPosition(state, params.key!);
      if (!position) return json({ ok: false, error: "没有这个持仓" }, 404);
      if (position.locked) return json({ ok: false, error: "持仓已锁定" });
      const ratio = Number(record(body).ratio ?? 1);
      const qty = Math.max(1, Math.min(position.qty, Math.round(position.qty * ratio)));
      const price = position.last_price ?? position.avg_price;
      position.qty -= qty;
      state.trade.cash = (state.trade.cash ?? 0) + price * qty;
      if (position.qty === 0) {
        state.trade.positions = state.trade.positions.filter((p) => p !== position);
      }
      return actionResult(state, { fill: { qty, price, fee: 5 } });
    },
    "POST /api/workbench/trade/positions/close-all": () => {
      const results = state.trade.positions
        .filter((p) => !p.locked)
        .map((p) => ({ ok: true, code: positionKey(p), error: null }));
      const skipped = state.trade.positions.filter((p) => p.locked).map(positionKey);
      state.trade.positions = state.trade.positions.filter((p) => p.locked);
      recomputeTrade(state);
      return json({ trade: state.trade, results, closed: results.length, skipped, error: null });
    },
    "GET /api/workbench/trade-log": ({ query }) => {
      const rows = tradeLogRows(state).filter(
        (r) => !query.get("result") || r.result === query.get("result"),
      );
      return json({
        ok: true,
        since: state.now - Number(query.get("days") ?? 1) * 86400,
        rows,
        total: rows.reduce((s, r) => s + r.count, 0),
        stats: {
          rejected_today: 3,
          signals_today: 5,
          filled_today: 1,
          top_reason: { label: "权利金上限", count: 3, share: 0.75 },
          keep_days: 30,
          log_total: 4,
          reasons: [{ reason: "premium_cap", label: "权利金上限", count: 3 }],
        },
        detail: "",
      });
    },

    // Market data
    "GET /api/bars": ({ query }) => {
      const symbol = query.get("symbol") ?? "";
      const timeframe = query.get("timeframe") ?? "1m";
      const count = Math.min(Number(query.get("limit") ?? 1500) || 0, 3000);
      const bars = makeBars(symbol, timeframe, count, state.now);
      const closes = bars.map((b) => b.close);
      const volumes = bars.map((b) => b.volume ?? 0);
      const refMa = (query.get("ref_ma") ?? "")
        .split(",")
        .filter(Boolean)
        .map((label) => ({ label, values: maSeries(closes, "20", "")[0]?.values ?? [] }));
      return json({
        symbol,
        timeframe,
        total: bars.length,
        bars,
        ma: maSeries(closes, query.get("ma") ?? "", "MA"),
        vma: maSeries(volumes, query.get("vma") ?? "", "VMA"),
        ref_ma: refMa,
        macd: query.get("macd") ? macdSeries(closes, query.get("macd")!) : null,
        quality: { ok: true, reason: "" },
      });
    },
    "GET /api/intraday": ({ query }) => {
      const symbol = query.get("symbol") ?? "";
      const bars = makeBars(symbol, "1m", 240, state.now);
      let sum = 0;
      return json({
        symbol,
        trading_day: tradingDayOf(state.now),
        multiplier: 10,
        points: bars.map((b, i) => {
          sum += b.close;
          return { ts: b.close_ts, price: b.close, avg: Number((sum / (i + 1)).toFixed(2)) };
        }),
      });
    },
    "GET /api/markers": ({ query }) => {
      const symbol = query.get("symbol") ?? "";
      const timeframe = query.get("timeframe") ?? "1m";
      const bars = makeBars(symbol, timeframe, 60, state.now);
      const marked = bars.filter((_, i) => hashText(`${symbol}:${i}`) % 17 === 0);
      const markers = marked.map((b, i) => ({
        bucket_ts: b.close_ts,
        trigger_price: b.close,
        direction: i % 2 ? "short" : "long",
        dedup_key: `${symbol}:fake:${b.close_ts}`,
        count: 1,
      }));
      return json({
        symbol,
        timeframe,
        signals: markers.length,
        markers,
        fills: [],
        trades: [],
        dropped: [],
      });
    },
    "GET /api/meta": () =>
      json({
        live: true,
        now_ts: state.now,
        symbols: fakeSymbols,
        timeframes: ["1m", "5m", "15m", "1h", "1d"],
      }),
    "GET /api/workbench/session": ({ query }) =>
      json({
        state: "open",
        label: "日盘交易中",
        scope: query.get("scope") ?? "commodity",
        note: "",
        next_change_in_s: 3600,
        next_label: "午间休市",
        trading_day: tradingDayOf(state.now),
      }),

    // News
    "GET /api/workbench/news/digest": () => json(sampleDigest),
    "GET /api/workbench/news/events": () =>
      json({
        events: [
          {
            at: state.now + 7200,
            at_cn: "今天 20:30",
            title: "美国 CPI 月率",
            kind: "monthly",
            importance: "high",
            passed: false,
            products: ["黄金", "原油"],
            note: "",
          },
          {
            at: state.now - 7200,
            at_cn: "今天 16:30",
            title: "EIA 原油库存",
            kind: "weekly",
            importance: "normal",
            passed: true,
            actual: { status: "ok", text: "-210 万桶", source: "EIA" },
            products: ["原油"],
            note: "",
          },
        ],
        note: "",
      }),
    "GET /api/workbench/news/subscriptions": () => json(state.subscriptions),
    "POST /api/workbench/news/subscriptions/toggle": ({ json: body }) => {
      const { id, enabled } = record(body);
      const sub = state.subscriptions.find((s) => s.id === id);
      if (!sub) return json({ error: "unknown subscription" }, 404);
      sub.enabled = enabled === true;
      return json(state.subscriptions);
    },
    "POST /api/workbench/news/read": () => json({ ok: true }),
    "GET /api/workbench/news/cluster": ({ query }) => {
      const category = query.get("category") ?? "";
      const offset = Number(query.get("offset") ?? 0);
      const limit = Number(query.get("limit") ?? 40);
      const items = sampleNews.filter((n) => n.category === category) as NewsItem[];
      return json({
        category,
        total: items.length,
        offset,
        limit,
        items: items.slice(offset, offset + limit),
      });
    },
    "GET /api/workbench/news/:id": ({ params }) => {
      const item = sampleNews.find((n) => n.id === params.id);
      return item ? json(item) : json({ error: "not found" }, 404);
    },
    "GET /api/workbench/digest": () => json(sampleMorningBrief),

    // Preferences and storage
    "GET /api/workbench/prefs": () =>
      json({
        prefs: state.prefs ?? defaultPrefs,
        stored: state.prefs !== null,
        trading: { order_amount: 2000, max_total_premium_pct: 0.2 },
      }),
    "PUT /api/workbench/prefs": ({ json: body }) => {
      state.prefs = { ...defaultPrefs, ...record(body) } as Prefs;
      return json({ prefs: state.prefs });
    },
    "GET /api/workbench/storage": () =>
      json({
        signals: {
          total: state.signals.length,
          read: state.signals.filter((s) => s.read).length,
        },
        chat_sessions: state.chatSessions.length,
        prefs_stored: state.prefs !== null,
      }),

    // Chat sessions kept by the engine
    "GET /api/workbench/chat/sessions": () =>
      json({ sessions: state.chatSessions, count: state.chatSessions.length }),
    "POST /api/workbench/chat/sessions": ({ json: body }) => {
      const session = record(body) as unknown as ChatSessionInfo;
      if (!session.id) return json({ error: "id required" }, 400);
      state.chatSessions = [session, ...state.chatSessions.filter((s) => s.id !== session.id)];
      return json({ ok: true });
    },
    "DELETE /api/workbench/chat/sessions": () => {
      const deleted = state.chatSessions.length;
      state.chatSessions = [];
      return json({ deleted });
    },
    "DELETE /api/workbench/chat/sessions/:id": ({ params }) => {
      state.chatSessions = state.chatSessions.filter((s) => s.id !== params.id);
      return { status: 204 };
    },

    // Research data
    "GET /api/workbench/financials/resolve": ({ query }) => {
      const terms = (query.get("terms") ?? "").split(",").filter(Boolean);
      return json({
        items: terms.map((term) => {
          const company = financialCompanies[term.trim()];
          return company
            ? { query: term, ok: true, ...company }
            : { query: term, ok: false, name: "", code: "", note: "没有找到这家公司" };
        }),
      });
    },
    "GET /api/workbench/financials": ({ query }) => {
      const codes = (query.get("codes") ?? "").split(",").filter(Boolean);
      const count = Math.max(1, Math.min(Number(query.get("periods") ?? 8), 12));
      const periods = Array.from(
        { length: count },
        (_, i) => `${2026 - Math.floor(i / 4)}Q${4 - (i % 4)}`,
      );
      return json({
        companies: codes.map((code) => {
          const known = financialCompanies[code];
          const h = hashText(code);
          return {
            name: known?.name ?? code,
            code,
            market: known?.market ?? "SH",
            currency: known?.market === "HK" ? "HKD" : "CNY",
            valuation: { price: 100 + (h % 900), pe: 10 + (h % 30), pb: 1 + (h % 8) },
            periods: Object.fromEntries(
              periods.map((p, i) => [
                p,
                {
                  revenue: 1e10 + (h % 1000) * 1e7 - i * 1e8,
                  net_profit: 3e9 + (h % 500) * 1e6 - i * 5e7,
                  gross_margin: 50 + (h % 40),
                  net_margin: 20 + (h % 20),
                  roe: 10 + (h % 25),
                  debt_ratio: 20 + (h % 50),
                  revenue_yoy: 8 - i,
                  net_profit_yoy: 6 - i,
                },
              ]),
            ),
            missing: [],
          };
        }),
        periods,
        comparable_latest: periods[0],
        report_dates: [],
        metrics: [
          { key: "revenue", label: "营业收入", unit: "元" },
          { key: "net_profit", label: "净利润", unit: "元" },
          { key: "gross_margin", label: "毛利率", unit: "%" },
          { key: "net_margin", label: "净利率", unit: "%" },
          { key: "roe", label: "ROE", unit: "%" },
          { key: "debt_ratio", label: "资产负债率", unit: "%" },
          { key: "revenue_yoy", label: "营收同比", unit: "%" },
          { key: "net_profit_yoy", label: "净利同比", unit: "%" },
        ],
        basis: "合并报表",
        as_of: tradingDayOf(state.now),
      });
    },
    "GET /api/workbench/macro": () => json(macroBoard(state)),
    "GET /api/workbench/vix": ({ query }) => {
      const uid = query.get("uid") ?? "";
      const bars = makeDailyBars(`vix:${uid}`, Number(query.get("limit") ?? 130), state.now);
      return json({
        ok: true,
        bars: bars.map((b) => ({ ...b, close: Number((b.c / 30).toFixed(2)) })),
      });
    },
    "GET /api/workbench/macro/bars": ({ query }) => {
      const bars = makeDailyBars(query.get("key") ?? "", 250, state.now);
      return json({ ok: true, bars, ...dailyMas(bars) });
    },
    "GET /api/workbench/sectors": () =>
      json({
        sectors: [
          { id: "energy", name: "能源", keys: ["SC", "FU"] },
          { id: "metals", name: "金属", keys: ["CU", "AU"] },
        ].map((s) => ({
          id: s.id,
          name: s.name,
          members: s.keys
            .map((key) => {
              const bars = makeDailyBars(key, 20, state.now);
              const first = bars[0]?.c ?? 1;
              const curve = bars.map((b) => Number(((b.c / first) * 100).toFixed(2)));
              return {
                key,
                name: key,
                chg20: Number(((curve.at(-1) ?? 100) - 100).toFixed(2)),
                curve,
              };
            })
            .sort((a, b) => b.chg20 - a.chg20),
        })),
      }),
    "GET /api/workbench/ashare/sectors": ({ query }) => {
      const kind = query.get("kind") ?? "industry";
      const names = kind === "concept" ? ["人工智能", "算力", "储能"] : ["白酒", "银行", "半导体"];
      return json({
        ok: true,
        total: names.length,
        as_of: state.now,
        sectors: names.map((name, i) => ({
          code: `BK${kind === "concept" ? 1 : 0}${100 + i}`,
          name,
          chg: Number((1.5 - i * 1.1).toFixed(2)),
          main_in: (3 - i) * 1.2e8,
          up: 30 - i * 8,
          down: 10 + i * 8,
          price: 1000 + i * 250,
          ts: state.now,
        })),
      });
    },
    "GET /api/workbench/ashare/kline": ({ query }) => {
      const code = query.get("code") ?? "";
      const bars = makeDailyBars(`ashare:${code}`, Number(query.get("limit") ?? 250), state.now);
      return json({ ok: true, name: code, bars, source: "fake", as_of: state.now, stale: false });
    },
    "GET /api/workbench/ashare/stocks": ({ query }) => {
      const code = query.get("code") ?? "";
      const limit = Number(query.get("limit") ?? 100);
      const stocks = Array.from({ length: Math.min(limit, 5) }, (_, i) => ({
        code: `60${String(hashText(`${code}:${i}`) % 10000).padStart(4, "0")}`,
        name: `成分股${i + 1}`,
        price: 10 + i * 3.5,
        chg: Number((2 - i * 0.8).toFixed(2)),
        main_in: (2 - i) * 3e7,
      }));
      return json({ ok: true, total: stocks.length, stocks, source: "fake" });
    },
    "GET /api/workbench/spreads": () => json(spreadBoard(state)),
    "PUT /api/workbench/spreads/defs": ({ json: body }) => {
      const list = record(body).spreads;
      if (!Array.isArray(list)) return json({ ok: false, error: "spreads must be a list" }, 400);
      state.spreadDefs = list as SpreadDef[];
      return json(spreadBoard(state));
    },
    "DELETE /api/workbench/spreads/defs": () => {
      state.spreadDefs = null;
      return json(spreadBoard(state));
    },
  };
}
