import { render, screen } from "@testing-library/react";

import type { EngineStatus, FeedHealth, HealthReport, SymbolHealth } from "../foundation/records";
import { EngineHealthPanel } from "./EngineHealthPanel";

const sym = (symbol: string, over: Partial<SymbolHealth> = {}): SymbolHealth => ({
  symbol,
  last_close_ts: 0,
  lag_s: 0,
  bars_seen: 0,
  in_session: true,
  stale: true,
  idle: false,
  expired: false,
  dormant: false,
  suspect: false,
  recent_volume: 0,
  gaps: [],
  ...over,
});

const report = (symbols: SymbolHealth[], over: Partial<HealthReport> = {}): HealthReport =>
  ({
    live: true,
    healthy: true,
    now_ts: 0,
    started_at: 0,
    feeds: [],
    symbols,
    ...over,
  }) as HealthReport;

const blocks = () => screen.queryAllByTestId("today.health.block").map((b) => b.textContent);

describe("EngineHealthPanel notices", () => {
  it("lists four tail contracts and the full count", () => {
    const tail = Array.from({ length: 6 }, (_, i) => sym(`T${i}`, { idle: true, lag_s: 7200 }));
    render(<EngineHealthPanel health={report(tail)} beat={null} chains={[]} />);
    expect(blocks()[0]).toMatch(
      /^尾月合约（非故障）：T0（2 小时 0 分未更新）、T1（2 小时 0 分未更新）、T2（2 小时 0 分未更新）、T3（2 小时 0 分未更新） 等 6 个合约到期/,
    );
  });

  it("shows a verified symbol's reason, with the recheck only when it expires", () => {
    const now = Math.floor(Date.now() / 1000);
    const health = report([
      sym("A", { lag_s: 600, note: { reason: "冷门合约", expires_at: 0 } }),
      sym("B", { note: { reason: "到期移仓", expires_at: now + 7200 } }),
      sym("C", { note: { reason: "", expires_at: 0 } }),
    ]);
    render(<EngineHealthPanel health={health} beat={null} chains={[]} />);
    expect(blocks()).toEqual([
      "已核实：A（10 分未更新）、B（0 分未更新）、C（0 分未更新）冷门合约；到期移仓（2 小时后重新确认）",
    ]);
  });

  it("joins quality notes before the fixed explanation of untrusted prices", () => {
    const health = report([
      sym("X", { stale: false, suspect: true, quality_note: "无成交跳价" }),
      sym("Y", { stale: false, suspect: true }),
    ]);
    render(<EngineHealthPanel health={health} beat={null} chains={[]} />);
    expect(blocks()[0]).toMatch(/^行情不可信：X、Y无成交跳价。 链路是通的/);
  });

  it("reports a missing status as a lost heartbeat with no rules enabled", () => {
    render(<EngineHealthPanel health={report([])} beat={null} chains={[]} />);
    const row = screen.getByTestId("today.health.beat").textContent;
    expect(row).toContain("watch.py · 心跳丢失");
    expect(row).toContain("· 启用规则 0 条 · 已布防 0 链路");
    expect(row).toMatch(/待查$/);
  });

  it("shows the beat age and silent rules of a live status", () => {
    const beat: EngineStatus = {
      alive: true,
      last_beat: Math.floor(Date.now() / 1000) - 3,
      enabled_rules: 4,
      silent_rules: [{ rule_id: "r", symbol: "MA 甲醇", last_fired_at: 0, quiet_h: 18, note: "" }],
    };
    render(<EngineHealthPanel health={report([])} beat={beat} chains={[]} />);
    const row = screen.getByTestId("today.health.beat").textContent ?? "";
    expect(row).toMatch(/watch\.py · [34] 秒前/);
    expect(row).toContain("· ◆ 疑似静默 · MA 甲醇 18h 未触发");
  });

  it.each([
    ["as the engine gave them", 4, 18, "· 启用规则 4 条 · 已布防 0 链路", "MA 甲醇 18h 未触发"],
    ["not given as numbers", null, null, "· 启用规则 — 条 · 已布防 0 链路", "MA 甲醇 —h 未触发"],
  ])("shows the status's figures %s", (_, enabled, quiet, rules, silent) => {
    const beat: EngineStatus = {
      alive: true,
      last_beat: Math.floor(Date.now() / 1000),
      enabled_rules: enabled,
      silent_rules: [
        { rule_id: "r", symbol: "MA 甲醇", last_fired_at: 0, quiet_h: quiet, note: "" },
      ],
    };
    render(<EngineHealthPanel health={report([])} beat={beat} chains={[]} />);
    const row = screen.getByTestId("today.health.beat").textContent ?? "";
    expect(row).toContain(rules);
    expect(row).toContain(`· ◆ 疑似静默 · ${silent}`);
  });

  it("replaces everything with the read-only notice and the engine's own note", () => {
    render(
      <EngineHealthPanel
        health={report([], { live: false, note: "只读：离线回放" })}
        beat={null}
        chains={[]}
      />,
    );
    expect(screen.getByTestId("today.health").textContent).toBe(
      "未接入实时引擎 只读只读：离线回放",
    );
  });
});

// The engine repeats a name, or leaves it empty on several entries; the next poll lists them anew.
describe("EngineHealthPanel on a poll after repeated names", () => {
  const feed = (name: string): FeedHealth =>
    ({ name, connected: true, reconnects: 0, gaps: 0, backfills: 0, last_error: "" }) as FeedHealth;
  const silent = (rule_id: string, symbol: string) => ({
    rule_id,
    symbol,
    last_fired_at: 0,
    quiet_h: 5,
    note: "",
  });
  const beat = (rules: EngineStatus["silent_rules"]): EngineStatus => ({
    alive: true,
    last_beat: Math.floor(Date.now() / 1000),
    enabled_rules: 1,
    silent_rules: rules,
  });

  it("shows only the newest report's feeds and silent rules", () => {
    const panel = (feeds: string[], rules: [string, string][]) => (
      <EngineHealthPanel
        health={report([], { feeds: feeds.map(feed) })}
        beat={beat(rules.map(([r, sy]) => silent(r, sy)))}
        chains={[]}
      />
    );
    const view = render(
      panel(
        ["甲", "甲", "", ""],
        [
          ["r", "X"],
          ["r", "X"],
          ["q", ""],
          ["q", ""],
        ],
      ),
    );
    view.rerender(panel(["乙", "甲"], [["q", ""]]));
    const feeds = screen.getByText("数据链路").parentElement?.textContent;
    expect(feeds).toBe("数据链路● 乙 · --● 甲 · --正常");
    const alerts = screen.getByTestId("today.health.beat").textContent ?? "";
    expect(alerts.match(/疑似静默/g)).toHaveLength(1);
  });
});
