import type { EngineStatus, HealthReport, RuleChain, SymbolHealth } from "../foundation/records";
import {
  deriveEngineHealth,
  feedLagText,
  formatCutTime,
  formatLagAgo,
  formatRecheck,
  linkHealthRows,
  todayGreeting,
  todaySubtitle,
} from "./healthReport";

const sym = (symbol: string, over: Partial<SymbolHealth> = {}): SymbolHealth => ({
  symbol,
  last_close_ts: 0,
  lag_s: 0,
  bars_seen: 0,
  in_session: true,
  stale: false,
  idle: false,
  expired: false,
  dormant: false,
  suspect: false,
  recent_volume: 0,
  gaps: [],
  ...over,
});

const report = (over: Partial<HealthReport> = {}): HealthReport => ({
  live: true,
  healthy: true,
  now_ts: 1_700_000_000,
  started_at: 0,
  uptime_s: 0,
  problems: [],
  signals_fired: 0,
  bar_errors: 0,
  total_gaps: 0,
  sse_subscribers: 0,
  sse_dropped: 0,
  feeds: [],
  symbols: [],
  ...over,
});

const NOW = 1_700_000_000;
const status = (lastBeat: number | null, over: Partial<EngineStatus> = {}): EngineStatus => ({
  alive: true,
  last_beat: lastBeat,
  enabled_rules: 7,
  silent_rules: [],
  ...over,
});

describe("todayGreeting", () => {
  it.each([
    [0, "夜深了"],
    [5, "夜深了"],
    [6, "早上好"],
    [10, "早上好"],
    [11, "中午好"],
    [13, "中午好"],
    [14, "下午好"],
    [17, "下午好"],
    [18, "晚上好"],
    [23, "晚上好"],
  ])("hour %i greets %s", (hour, want) => {
    expect(todayGreeting(hour)).toBe(want);
  });
});

describe("todaySubtitle", () => {
  const now = new Date(2026, 9, 16, 9, 0);
  it("is the local date alone without a start time", () => {
    expect(todaySubtitle(report(), now)).toBe("10月16日星期五");
  });
  it("adds the engine's running time measured by the engine's clock", () => {
    const h = report({ started_at: NOW - 2 * 3600, now_ts: NOW });
    expect(todaySubtitle(h, now)).toBe("10月16日星期五 · 2 小时前更新");
  });
  it("spells every weekday and month as the locale does", () => {
    for (let day = 0; day < 7; day++) {
      for (const month of [0, 8, 11]) {
        const date = new Date(2026, month, 1 + day * 4, 23, 59);
        const locale = { month: "long", day: "numeric", weekday: "long" } as const;
        expect(todaySubtitle(report(), date)).toBe(date.toLocaleDateString("zh-CN", locale));
      }
    }
  });
});

describe("deriveEngineHealth heartbeat", () => {
  it.each([
    ["120 s old still alive", status(NOW - 120), false, 120],
    ["121 s old is lost", status(NOW - 121), true, 121],
    ["a beat with a part second, in whole seconds", status(NOW - 21.88), false, 21],
    // Judged on the age it shows: "120 秒前" is alive, "121 秒前" lost.
    ["a part second past 120, shown as 120, is alive", status(NOW - 120.9), false, 120],
    ["a part second past 121 is lost", status(NOW - 121.2), true, 121],
    ["a beat from the future counts as 0", status(NOW + 30), false, 0],
    ["no status at all", null, true, 0],
    ["a status without a heartbeat time is lost", status(null), true, 0],
  ] as const)("%s", (_, beat, lost, age) => {
    const view = deriveEngineHealth(report(), beat, [], NOW + 0.7);
    expect(view.heartbeatLost).toBe(lost);
    expect(view.beatAge).toBe(age);
  });

  it("summarises feeds, heartbeat and silent rules", () => {
    const h = report({
      feeds: [
        { name: "a", connected: true, reconnects: 0, gaps: 0, backfills: 0, last_error: "" },
        { name: "b", connected: false, reconnects: 0, gaps: 0, backfills: 0, last_error: "" },
      ],
    });
    const silent = { rule_id: "r", symbol: "s", last_fired_at: 0, quiet_h: 30, note: "" };
    expect(deriveEngineHealth(h, null, [], NOW).summary).toBe(
      "数据链路 1/2 正常 · 预警引擎无心跳 · 无静默规则",
    );
    expect(
      deriveEngineHealth(h, status(NOW, { silent_rules: [silent, silent] }), [], NOW).summary,
    ).toBe("数据链路 1/2 正常 · 预警引擎心跳正常 · 2 条规则疑似静默");
  });

  it("counts armed and fired chains", () => {
    const chains = ["armed", "fired", "idle", "cooldown", "armed"].map(
      (phase) => ({ phase }) as RuleChain,
    );
    expect(deriveEngineHealth(report(), null, chains, NOW).armed).toBe(3);
  });
});

describe("deriveEngineHealth symbol lists", () => {
  const symbols = [
    sym("lag", { stale: true, lag_s: 300 }),
    sym("exp+idle", { stale: true, expired: true, idle: true }),
    sym("idle", { stale: true, idle: true }),
    sym("dorm", { stale: true, dormant: true }),
    sym("checked", { stale: true, note: { reason: "到期", expires_at: 0 } }),
    sym("checked-exp", { stale: true, expired: true, note: { reason: "x", expires_at: 0 } }),
    sym("bad", { stale: true, suspect: true }),
    sym("cut", { quarantine_cut: 1_700_000_000 }),
    sym("fresh"),
  ];
  const view = deriveEngineHealth(report({ symbols }), null, [], NOW);
  const names = (list: SymbolHealth[]) => list.map((s) => s.symbol);

  it.each([
    ["lagging leaves out explained symbols", () => names(view.lagging), ["lag"]],
    [
      "tail lists expired, then dormant, then idle, each symbol once",
      () => names(view.tail),
      ["exp+idle", "checked-exp", "dorm", "idle"],
    ],
    ["verified needs a note and no expiry", () => names(view.verified), ["checked"]],
    ["suspect", () => names(view.suspect), ["bad"]],
    ["quarantined", () => names(view.quarantined), ["cut"]],
  ])("%s", (_, got, want) => {
    expect(got()).toEqual(want);
  });
});

describe("feedLagText", () => {
  const symbols = [
    sym("CN.SHFE.au主连", { lag_s: 90 }),
    sym("CRYPTO.BINANCE.BTC", { lag_s: 200 }),
    sym("CN.DCE.m2601", { lag_s: 59 }),
    sym("US.NYSE.X"),
  ];
  it.each([
    ["a general feed takes the smallest lag of all, missing as 0", "国内期货", symbols, "0s"],
    ["a contracts feed looks at continuous and crypto series only", "主力合约", symbols, "2m"],
    ["a contracts feed without such symbols", "主力合约", [sym("CN.DCE.m2601")], "--"],
    ["seconds below a minute", "国内期货", [sym("a", { lag_s: 59 })], "59s"],
    ["whole seconds of a part second", "国内期货", [sym("a", { lag_s: 32.481 })], "32s"],
    ["a lag below zero (the engine's clock ahead)", "国内期货", [sym("a", { lag_s: -3 })], "0s"],
    ["no symbols", "国内期货", [], "--"],
    ["a lag too large to write as a figure", "国内期货", [sym("a", { lag_s: 1e308 })], "--"],
  ])("%s", (_, name, list, want) => {
    expect(feedLagText(name, list)).toBe(want);
  });
});

describe("small formatters", () => {
  it.each([
    [0, "已过期"],
    [-5, "已过期"],
    [30, "1 分钟后重新确认"],
    [150, "3 分钟后重新确认"],
    [3599, "60 分钟后重新确认"],
    [3600, "1 小时后重新确认"],
    [5400, "2 小时后重新确认"],
  ])("recheck %i s ahead: %s", (rest, want) => {
    expect(formatRecheck(NOW + rest, NOW + 0.9)).toBe(want);
  });

  it.each([
    [59, "59 秒前"],
    [90, "2 分钟前"],
    [0, "0 秒前"],
    [32.481, "32 秒前"],
    [59.6, "59 秒前"],
    [-3, "0 秒前"],
    [1e308, "--"],
  ])("lag %s s: %s", (lag, want) => {
    expect(formatLagAgo(lag)).toBe(want);
  });

  it("writes the cut time on the computer's clock", () => {
    // 2023-11-14 22:13:20 UTC is 17:13 in New York.
    expect(formatCutTime(1_700_000_000)).toBe("11-14 17:13");
    expect(formatCutTime(0)).toBe("--");
    expect(formatCutTime(undefined)).toBe("--");
  });
});

describe("linkHealthRows", () => {
  it("lists every feed as a contract feed, then the first two symbols with their lag", () => {
    const h = report({
      feeds: [
        {
          name: "主力合约",
          connected: false,
          reconnects: 0,
          gaps: 0,
          backfills: 0,
          last_error: "",
        },
      ],
      symbols: [sym("a", { lag_s: 12 }), sym("b", { stale: true }), sym("c")],
    });
    expect(linkHealthRows(h)).toEqual([
      { name: "主力合约 合约", ok: false },
      { name: "a", ok: true, lag: 12 },
      { name: "b", ok: false, lag: 0 },
    ]);
  });
});
