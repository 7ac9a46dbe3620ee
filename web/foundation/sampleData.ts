// Built-in data shown while the engine cannot be reached. Every time is relative to the page's
// load, so ages keep growing while the page stays open, exactly as with a live engine.

import type {
  ChainStep,
  EngineStatus,
  HealthReport,
  MorningBrief,
  NewsCategory,
  NewsDigest,
  NewsItem,
  NewsSource,
  RuleChain,
  ScreenFilter,
  ScreenRow,
  Signal,
  Subscription,
  SymbolHealth,
  TradeSnapshot,
} from "./records";

/** The Unix second at which the page loaded. */
export const sampleNow = Math.floor(Date.now() / 1000);

const MIN = 60;
const HOUR = 3600;
const ago = (seconds: number) => sampleNow - seconds;

type DeepReadonly<T> = T extends (infer E)[]
  ? readonly DeepReadonly<E>[]
  : T extends object
    ? { readonly [K in keyof T]: DeepReadonly<T[K]> }
    : T;

/** Freezes a sample set through and through: callers share one copy and must not change it. */
export function deepFreeze<T>(value: T): DeepReadonly<T> {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const child of Object.values(value)) deepFreeze(child);
  }
  return value as DeepReadonly<T>;
}

// ---------------------------------------------------------------------------------------------
// Health and engine

function sessionSymbol(symbol: string, lag: number, barsSeen: number): SymbolHealth {
  return {
    symbol,
    last_close_ts: ago(lag),
    lag_s: lag,
    bars_seen: barsSeen,
    in_session: true,
    stale: false,
    idle: false,
    expired: false,
    dormant: false,
    suspect: false,
    recent_volume: 1200,
    gaps: [],
    quality_note: "",
    quarantine_cut: 0,
  };
}

export const sampleHealth = deepFreeze<HealthReport>({
  live: true,
  healthy: false,
  now_ts: sampleNow,
  started_at: ago(5 * HOUR + 12 * MIN),
  uptime_s: 18720,
  problems: ["CN.SHFE.au2610"],
  signals_fired: 1284,
  bar_errors: 0,
  total_gaps: 2,
  sse_subscribers: 1,
  sse_dropped: 0,
  feeds: [
    { name: "OKX 合约", connected: true, reconnects: 0, gaps: 0, backfills: 0, last_error: "" },
    { name: "国内期货", connected: true, reconnects: 1, gaps: 2, backfills: 2, last_error: "" },
    { name: "资讯抓取", connected: true, reconnects: 0, gaps: 0, backfills: 0, last_error: "" },
  ],
  symbols: [
    sessionSymbol("SC 原油主连", 32, 18240),
    sessionSymbol("FU 燃料油主连", 48, 18016),
    sessionSymbol("TA PTA 主连", 51, 17952),
    {
      symbol: "MA 甲醇 2601",
      last_close_ts: ago(18 * HOUR),
      lag_s: 18 * HOUR,
      bars_seen: 16420,
      in_session: false,
      stale: false,
      idle: true,
      expired: false,
      dormant: false,
      suspect: false,
      recent_volume: 0,
      gaps: [{ from: ago(20 * HOUR), to: ago(18 * HOUR) }],
      quality_note: "",
      quarantine_cut: 0,
    },
  ],
});

export const sampleEngine = deepFreeze<EngineStatus>({
  alive: true,
  last_beat: ago(22),
  enabled_rules: 12,
  silent_rules: [
    {
      rule_id: "ma-breakout",
      symbol: "MA 甲醇 2601",
      last_fired_at: ago(18 * HOUR),
      quiet_h: 18,
      note: "该品种近 18h 无形态触发",
    },
  ],
});

// ---------------------------------------------------------------------------------------------
// Rule chains

const STEP_ROLES = ["trend", "pullback", "confirm"] as const;

/** The three steps of a sample chain that has completed `stage` of them. */
export function sampleChainSteps(stage: number): ChainStep[] {
  return STEP_ROLES.map((role, i) => ({
    role,
    timeframe: "15m",
    mode: "close",
    within: 3,
    when: "close",
    done: i < stage,
    satisfied: i < stage ? true : i === stage ? null : false,
    last_ts: i < stage ? ago(900 * (i + 1)) : null,
  }));
}

function sampleChain(
  rule_id: string,
  symbol: string,
  phase: RuleChain["phase"],
  stage: number,
  ttl_left: number,
  cooldown_until: number | null,
): RuleChain {
  return {
    symbol,
    rule_id,
    phase,
    stage,
    chain_len: 3,
    ttl_left,
    ttl_bars: 12,
    armed_at: null,
    cooldown_until,
    cooldown_s: 1800,
    last_fired_ts: null,
    steps: sampleChainSteps(stage),
  };
}

export const sampleChains = deepFreeze<RuleChain[]>([
  sampleChain("trend-pullback-m15", "SC 原油主连", "armed", 2, 6, null),
  sampleChain("range-break-1m", "TA PTA 主连", "fired", 3, 0, sampleNow + 240),
  sampleChain("trend-pullback-m15", "FU 燃料油主连", "cooldown", 3, 0, sampleNow + 1180),
  sampleChain("ma-breakout", "MA 甲醇 2601", "idle", 0, 0, null),
]);

// ---------------------------------------------------------------------------------------------
// Signals

export const sampleSignals = deepFreeze<Signal[]>([
  {
    rule_id: "trend-pullback-m15",
    symbol: "SC 原油主连",
    direction: "long",
    timeframe: "15m",
    fired_at: ago(3 * MIN),
    trigger_price: 578.4,
    dedup_key: "SC:trend-pullback:20261015-0730",
    context: { ema20: 574.9, rsi14: 58.2, atr14: 6.35, vol_ratio: 1.72 },
    role_bars: { trend: ago(48 * MIN), setup: ago(18 * MIN), trigger: ago(3 * MIN) },
    tentative: false,
    priority: "high",
    trading_day: "2026-10-15",
  },
  {
    rule_id: "range-break-1m",
    symbol: "TA PTA 主连",
    direction: "short",
    timeframe: "1m",
    fired_at: ago(26 * MIN),
    trigger_price: 4896,
    dedup_key: "TA:range-break:20261015-0707",
    context: { ema20: 4905.5, rsi14: 38.6, atr14: 14.2, vol_ratio: 2.1 },
    role_bars: {},
    tentative: false,
    priority: "normal",
    trading_day: "2026-10-15",
  },
  {
    rule_id: "volume-spike",
    symbol: "FU 燃料油主连",
    direction: "neutral",
    timeframe: "1m",
    fired_at: ago(48 * MIN),
    trigger_price: 3108,
    dedup_key: "FU:volume-spike:20261015-0645",
    context: { ema20: 3101.2, rsi14: 51.4, atr14: null, vol_ratio: 3.4 },
    role_bars: {},
    tentative: false,
    priority: "normal",
    trading_day: "2026-10-15",
  },
]);

// ---------------------------------------------------------------------------------------------
// Screeners

export const sampleFilters = deepFreeze<ScreenFilter[]>([
  {
    id: "focussed",
    name: "重点品种",
    builtin: true,
    enabled: true,
    conditions: [],
    push: ["inapp"],
  },
  {
    id: "momentum",
    name: "多空动量",
    builtin: true,
    enabled: true,
    conditions: [
      { indicator: "20bar 动量", op: "gt", threshold: 2, timeframe: "1h" },
      { indicator: "量比", op: "gt", threshold: 1.5, timeframe: "1h" },
    ],
    push: ["inapp"],
  },
  {
    id: "spread",
    name: "产业价差",
    builtin: true,
    enabled: true,
    conditions: [{ indicator: "跨期价差变动", op: "gt", threshold: 1.5, timeframe: "1d" }],
    push: ["inapp", "bark"],
  },
  {
    id: "near-expiry",
    name: "临期期权",
    builtin: true,
    enabled: true,
    conditions: [{ indicator: "剩余自然日", op: "lt", threshold: 20, timeframe: "1d" }],
    push: ["inapp"],
  },
]);

function focussedRow(symbol: string, name: string, pct: number | null): ScreenRow {
  const metric = pct === null ? "—" : `${pct > 0 ? "+" : ""}${pct.toFixed(2)}%`;
  const daily = pct === null ? "暂无日线" : `日线 ${metric}`;
  const row: ScreenRow = {
    symbol,
    name,
    direction: pct === null ? "neutral" : pct > 0 ? "long" : "short",
    metric,
    reason: `监测中 · ${daily} · 1 条规则待命，未触发`,
    filter_id: "focussed",
    trading_day: "2026-10-15",
    kind: "monitored",
  };
  if (pct !== null) row.metric_pct = pct;
  return row;
}

function screenRow(
  filter_id: string,
  symbol: string,
  name: string,
  direction: ScreenRow["direction"],
  metric: string,
  metric_pct: number,
  reason: string,
): ScreenRow {
  return {
    symbol,
    name,
    direction,
    metric,
    metric_pct,
    reason,
    filter_id,
    trading_day: "2026-10-15",
  };
}

export const sampleScreenRows = deepFreeze<ScreenRow[]>([
  focussedRow("CN.INE.sc2612", "原油 2612", 1.85),
  focussedRow("CN.SHFE.fu2601", "燃料油 2601", 0.92),
  focussedRow("CN.CZCE.TA601", "PTA 601", -0.64),
  focussedRow("CN.SHFE.au2612", "黄金 2612", 0.31),
  focussedRow("CN.DCE.i2601", "铁矿石 2601", -1.12),
  focussedRow("CN.CZCE.MA601", "甲醇 601", null),
  screenRow(
    "momentum",
    "CN.INE.sc2612",
    "原油 2612",
    "long",
    "+3.4%",
    3.4,
    "20bar 动量 +3.4%，量比 1.9",
  ),
  screenRow(
    "momentum",
    "CN.DCE.i2601",
    "铁矿石 2601",
    "short",
    "-2.6%",
    -2.6,
    "20bar 动量 -2.6%，量比 1.7",
  ),
  screenRow(
    "momentum",
    "CN.SHFE.cu2612",
    "沪铜 2612",
    "long",
    "+2.2%",
    2.2,
    "20bar 动量 +2.2%，量比 1.6",
  ),
  screenRow(
    "spread",
    "CN.INE.sc2612",
    "原油 12-02 价差",
    "long",
    "+2.1%",
    2.1,
    "近远月价差走阔 2.1%",
  ),
  screenRow(
    "spread",
    "CN.CZCE.TA601",
    "PTA 01-05 价差",
    "short",
    "-1.8%",
    -1.8,
    "近远月价差收窄 1.8%",
  ),
  screenRow(
    "spread",
    "CN.SHFE.fu2601",
    "燃料油裂解价差",
    "long",
    "+1.6%",
    1.6,
    "裂解价差走强 1.6%",
  ),
  screenRow(
    "near-expiry",
    "CN.SHFE.au2611C620",
    "黄金 2611 购 620",
    "neutral",
    "12 天",
    12,
    "剩余 12 个自然日，隐波 18.2%",
  ),
  screenRow(
    "near-expiry",
    "CN.DCE.m2611P2900",
    "豆粕 2611 沽 2900",
    "neutral",
    "16 天",
    16,
    "剩余 16 个自然日，隐波 21.5%",
  ),
]);

export const sampleScreenBasis: Readonly<Record<string, string>> = deepFreeze({
  focussed: "monitored",
});

// ---------------------------------------------------------------------------------------------
// Paper account

export const sampleTrade = deepFreeze<TradeSnapshot>({
  live: false,
  cash: 78240.5,
  equity: 79612.8,
  position_value: 1372.3,
  unrealized_pnl: 1360,
  realized_pnl_today: -188.2,
  realized_pnl_total: 1240.6,
  positions: [
    {
      symbol: "SC 原油主连",
      name: "原油主连",
      direction: "long",
      qty: 2,
      avg_price: 573,
      last_price: 580,
      unrealized_pnl: 1400,
      unrealized_pct: 1.22,
    },
    {
      symbol: "TA PTA 主连",
      name: "PTA 主连",
      direction: "short",
      qty: 1,
      avg_price: 4912,
      last_price: 4896,
      unrealized_pnl: 160,
      unrealized_pct: 0.33,
    },
    {
      symbol: "FU 燃料油主连",
      name: "燃料油主连",
      direction: "long",
      qty: 3,
      avg_price: 2810,
      last_price: null,
      unrealized_pnl: null,
      unrealized_pct: null,
    },
  ],
});

// ---------------------------------------------------------------------------------------------
// News

export function sampleNewsItem(
  id: string,
  title: string,
  source: string,
  channel: string,
  category: NewsCategory,
  ageSeconds: number,
  body: string,
  extra: Partial<NewsItem> = {},
): NewsItem {
  return { id, title, source, channel, category, published_at: ago(ageSeconds), body, ...extra };
}

const CHANNELS: Record<string, string> = {
  watch: "自研信号",
  jin10: "金十数据",
  eastmoney: "东方财富",
  kr36: "36氪",
  wscn: "华尔街见闻",
  sina: "新浪财经",
};

function newsOf(
  n: number,
  title: string,
  source: string,
  category: NewsCategory,
  age: number,
  body: string,
  extra: Partial<NewsItem> = {},
): NewsItem {
  return sampleNewsItem(
    `n_${n}`,
    title,
    source,
    CHANNELS[source] ?? source,
    category,
    age,
    body,
    extra,
  );
}

export const sampleNews = deepFreeze<NewsItem[]>([
  newsOf(
    1,
    "SC 原油 15 分钟趋势回撤信号已布防",
    "watch",
    "energy",
    32 * MIN,
    "趋势与回撤两步已满足，等待确认K线收盘。",
    { symbols: ["sc"], importance: 0.8 },
  ),
  newsOf(
    2,
    "OPEC+ 会议前夕，多国代表称将维持减产",
    "jin10",
    "energy",
    48 * MIN,
    "多位代表表示，下周会议大概率维持现有减产安排，市场关注沙特表态。",
    { symbols: ["sc", "fu"], importance: 0.9, also_on: ["华尔街见闻", "新浪财经"] },
  ),
  newsOf(
    3,
    "PTA 装置检修增多，加工费低位回升",
    "eastmoney",
    "energy",
    1.5 * HOUR,
    "华东多套装置进入检修，现货加工费回升至 300 元/吨附近。",
    { symbols: ["ta"], importance: 0.6 },
  ),
  newsOf(
    4,
    "央行开展 3000 亿元逆回购操作",
    "wscn",
    "finance",
    2 * HOUR,
    "今日开展 7 天期逆回购操作，中标利率持平。",
    { importance: 0.5 },
  ),
  newsOf(
    5,
    "大模型推理芯片出货量同比翻倍",
    "kr36",
    "tech",
    3 * HOUR,
    "多家厂商披露季度出货数据，推理侧需求增长明显。",
    { importance: 0.4 },
  ),
  newsOf(
    6,
    "算力租赁价格本月小幅回落",
    "kr36",
    "tech",
    4 * HOUR,
    "供给增加叠加需求平稳，主流算力租赁报价环比下降约 5%。",
  ),
  newsOf(
    7,
    "美联储官员：通胀回落进程仍需观察",
    "wscn",
    "macro",
    6 * HOUR,
    "官员在讲话中表示，降息时点取决于后续数据。",
    { importance: 0.7, also_on: ["金十数据"] },
  ),
  newsOf(
    8,
    "9 月社融增量高于预期",
    "jin10",
    "macro",
    8 * HOUR,
    "新增人民币贷款与政府债券发行共同支撑社融。",
    { importance: 0.6 },
  ),
  newsOf(
    9,
    "多地出台促消费措施",
    "sina",
    "general",
    10 * HOUR,
    "涉及以旧换新、文旅消费等多个领域。",
  ),
]);

export const sampleNewsSources = deepFreeze<NewsSource[]>([
  {
    source: "jin10",
    label: "金十数据",
    ok: true,
    fetched: 40,
    fresh: 6,
    duration_ms: 820,
    error: null,
    fail_streak: 0,
    stale: false,
  },
  {
    source: "eastmoney",
    label: "东方财富",
    ok: true,
    fetched: 60,
    fresh: 14,
    duration_ms: 1240,
    error: null,
    fail_streak: 0,
    stale: false,
  },
  {
    source: "kr36",
    label: "36氪",
    ok: true,
    fetched: 30,
    fresh: 9,
    duration_ms: 960,
    error: null,
    fail_streak: 0,
    stale: false,
  },
  {
    source: "wscn",
    label: "华尔街见闻",
    ok: true,
    fetched: 50,
    fresh: 11,
    duration_ms: 1100,
    error: null,
    fail_streak: 0,
    stale: false,
  },
  {
    source: "sina",
    label: "新浪财经",
    ok: false,
    fetched: 0,
    fresh: 0,
    duration_ms: 5000,
    error: "HTTP 502 Bad Gateway",
    fail_streak: 3,
    stale: true,
  },
]);

const newsById = (id: string): NewsItem => {
  const item = sampleNews.find((n) => n.id === id);
  if (!item) throw new Error(`no sample article ${id}`);
  return item as NewsItem;
};

export const sampleDigest = deepFreeze<NewsDigest>({
  clusters: [
    {
      category: "energy",
      label: "能源化工",
      relevance: "与盯盘品种 SC、TA 相关",
      relevance_kind: "rule",
      unread: 3,
      items: [newsById("n_2"), newsById("n_3")],
    },
    {
      category: "tech",
      label: "科技",
      relevance: "关注的行业关键词命中",
      relevance_kind: "rule",
      unread: 4,
      items: [newsById("n_5"), newsById("n_6")],
    },
    {
      category: "finance",
      label: "金融",
      relevance: "流动性相关",
      relevance_kind: "rule",
      unread: 1,
      items: [newsById("n_4")],
    },
    {
      category: "macro",
      label: "宏观",
      relevance: "影响利率预期",
      relevance_kind: "rule",
      unread: 2,
      items: [newsById("n_7"), newsById("n_8")],
    },
    {
      category: "general",
      label: "综合",
      relevance: "其他来源",
      relevance_kind: "rule",
      unread: 1,
      items: [newsById("n_9")],
    },
  ],
  hotspots: [
    { title: "原油", heat: 14, source: "jin10" },
    { title: "美联储", heat: 9, source: "wscn" },
    { title: "PTA", heat: 7, source: "eastmoney" },
    { title: "人工智能", heat: 6, source: "kr36" },
    { title: "黄金", heat: 5, source: "jin10" },
  ],
  keyword_hits: [
    { keyword: "原油", count: 12 },
    { keyword: "美联储", count: 7 },
    { keyword: "OPEC", count: 5 },
    { keyword: "降息", count: 4 },
    { keyword: "铜", count: 3 },
  ],
  read_later: [newsById("n_5"), newsById("n_4")],
  sources: sampleNewsSources as NewsSource[],
  generated_at: sampleNow,
});

export const sampleSubscriptions = deepFreeze<Subscription[]>([
  { id: "category:energy", label: "能源化工", kind: "category", enabled: true, unread: 3 },
  { id: "category:metals", label: "金属", kind: "category", enabled: true, unread: 0 },
  { id: "category:macro", label: "宏观", kind: "category", enabled: true, unread: 2 },
  { id: "category:tech", label: "科技", kind: "category", enabled: true, unread: 4 },
  { id: "category:finance", label: "金融", kind: "category", enabled: true, unread: 1 },
  { id: "category:general", label: "综合", kind: "category", enabled: true, unread: 1 },
  { id: "channel:jin10", label: "金十数据", kind: "channel", enabled: true, unread: 6 },
  { id: "channel:eastmoney", label: "东方财富", kind: "channel", enabled: true, unread: 14 },
  { id: "channel:kr36", label: "36氪", kind: "channel", enabled: true, unread: 9 },
  { id: "channel:sina", label: "新浪财经", kind: "channel", enabled: true, unread: 0 },
  { id: "channel:wscn", label: "华尔街见闻", kind: "channel", enabled: true, unread: 11 },
]);

export const sampleMorningBrief = deepFreeze<MorningBrief>({
  greeting: "早上好。今天有 3 件事需要你决策。",
  generated_at: ago(2 * HOUR),
  items: [
    {
      domain: "trade",
      title: "SC 原油趋势回撤已布防",
      detail: "两步已满足，等待 15 分钟确认；纸上账户原油多单浮盈 1400 元。",
      href: "/trade",
      urgent: true,
    },
    {
      domain: "research",
      title: "PTA 加工费回升",
      detail: "装置检修增多，可对比近两个月加工费与库存。",
      href: "/research",
    },
    {
      domain: "content",
      title: "OPEC+ 会议前瞻",
      detail: "多国代表称维持减产，会议结果或影响下周油价。",
    },
  ],
});
