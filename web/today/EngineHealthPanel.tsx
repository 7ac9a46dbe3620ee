import type { ReactNode } from "react";

import { formatDuration } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import type { EngineStatus, HealthReport, RuleChain } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { StatusDot } from "../foundation/ui/StatusDot";
import { Tag } from "../foundation/ui/Tag";
import { IconChip, IconDatabase, IconRefresh } from "../foundation/ui/icons";
import {
  deriveEngineHealth,
  feedLagText,
  formatCutTime,
  formatRecheck,
  lagOf,
} from "./healthReport";

export interface EngineHealthPanelProps {
  health: HealthReport;
  beat: EngineStatus | null;
  chains: readonly RuleChain[];
}

const amber = { background: "rgba(245,165,36,0.07)", border: "rgba(245,165,36,0.2)" };
const red = { background: "rgba(245,71,92,0.08)", border: "rgba(245,71,92,0.2)" };
const neutral = { background: "rgba(255,255,255,0.02)", border: colors.line };

/** A figure the engine did not give: not 0, which would read as a count. */
const missing = "—";

const readOnlyDetail =
  "当前为独立只读模式，只读 SQLite 与 Parquet。链路状态是引擎的内存状态，取不到 —— 请用 watch.py --web 启动以获得实时数据。";

export function EngineHealthPanel({ health, beat, chains }: EngineHealthPanelProps) {
  if (!health.live) {
    return (
      <Card style={{ background: amber.background, borderColor: amber.border }}>
        <div data-testid="today.health" style={{ display: "flex", gap: 10 }}>
          <IconChip color={colors.warn} />
          <div style={{ minWidth: 0 }}>
            <div style={{ display: "flex", alignItems: "center", gap: 8, fontWeight: 600 }}>
              未接入实时引擎 <Tag tone="warn">只读</Tag>
            </div>
            <div style={{ marginTop: 4, fontSize: 12, color: colors.text3 }}>
              {health.note || readOnlyDetail}
            </div>
          </div>
        </div>
      </Card>
    );
  }

  const nowSeconds = Date.now() / 1000;
  const view = deriveEngineHealth(health, beat, chains, nowSeconds);
  const feedsFine = view.connected === view.total && view.lagging.length === 0;
  const feedKeys = listKeys(health.feeds.map((f) => f.name));
  const silentKeys = listKeys(view.silent.map((r) => `${r.rule_id}|${r.symbol}`));
  const beatFine = !view.heartbeatLost && view.silent.length === 0;
  const beatColor = view.heartbeatLost ? colors.up : colors.ok;
  const qualityNotes = view.suspect.map((s) => s.quality_note).filter(Boolean);
  const verifiedReasons = view.verified
    .map((s) => {
      const reason = s.note?.reason ?? "";
      const recheck = s.note?.expires_at
        ? `（${formatRecheck(s.note.expires_at, nowSeconds)}）`
        : "";
      return `${reason}${recheck}`;
    })
    .filter(Boolean);
  const tailShown = view.tail.slice(0, 4);

  return (
    <Card>
      <div data-testid="today.health">
        <div style={{ display: "flex", alignItems: "center", gap: 8, marginBottom: 10 }}>
          <StatusDot
            tone={health.healthy === false ? "warn" : "ok"}
            live={health.healthy === true}
          />
          <span style={{ fontSize: 14, fontWeight: 600 }}>运行自检</span>
          <span data-testid="today.health.summary" style={{ fontSize: 11, color: colors.text4 }}>
            {view.summary}
          </span>
          <span style={{ flex: 1 }} />
          <IconRefresh size={12} color={colors.text5} />
          <span style={{ fontSize: 11, color: colors.text5 }}>每 30s 自动巡检</span>
        </div>
        <div style={{ display: "flex", flexDirection: "column", gap: 6 }}>
          <HealthRow
            icon={<IconDatabase size={14} color={colors.ok} />}
            label="数据链路"
            fine={feedsFine}
          >
            {health.feeds.map((feed, i) => (
              <span key={feedKeys[i]}>
                <span style={{ color: feed.connected ? colors.ok : colors.up }}>●</span> {feed.name}{" "}
                · {feedLagText(feed.name, health.symbols)}
              </span>
            ))}
          </HealthRow>
          <HealthRow
            icon={<IconChip size={14} color={beatColor} />}
            label="预警链路"
            fine={beatFine}
            testId="today.health.beat"
          >
            <span>
              <span style={{ color: beatColor }}>●</span> watch.py ·{" "}
              {view.heartbeatLost ? "心跳丢失" : `${view.beatAge} 秒前`}
            </span>
            <span>
              · 启用规则 {beat === null ? 0 : (beat.enabled_rules ?? missing)} 条 · 已布防{" "}
              {view.armed} 链路
            </span>
            {view.silent.map((rule, i) => (
              <span key={silentKeys[i]} style={{ color: colors.warn }}>
                · ◆ 疑似静默 · {rule.symbol} {rule.quiet_h ?? missing}h 未触发
              </span>
            ))}
          </HealthRow>
        </div>
        {view.lagging.length > 0 && (
          <HealthBlock
            tint={red}
            color={colors.up}
            first={`数据滞后：${view.lagging
              .map((s) => `${s.symbol}（滞后 ${formatDuration(lagOf(s))}）`)
              .join("、")}`}
            second="这些品种本来有成交，现在没有新行情 —— 值得查一下。"
          />
        )}
        {view.suspect.length > 0 && (
          <HealthBlock
            tint={amber}
            color={colors.warn}
            first={`行情不可信：${view.suspect.map((s) => s.symbol).join("、")}`}
            second={`${qualityNotes.join("；")}。 链路是通的，是价格本身不对 —— 这批 K 线不参与指标计算，图上不画均线与 MACD。`}
          />
        )}
        {view.quarantined.length > 0 && (
          <HealthBlock
            tint={neutral}
            color={colors.text3}
            first={`历史已隔离：${view.quarantined
              .map((s) => `${s.symbol}（${formatCutTime(s.quarantine_cut)} 之后）`)
              .join("、")}`}
            second="这段之后的数据判定不可信（无成交却在跳价），已移出主目录、不再参与指标与回测。 数据停在这里是设计，不是断流。"
          />
        )}
        {view.verified.length > 0 && (
          <HealthBlock
            tint={neutral}
            color={colors.text3}
            first={`已核实：${view.verified
              .map((s) => `${s.symbol}（${formatDuration(lagOf(s))}未更新）`)
              .join("、")}`}
            second={verifiedReasons.join("；")}
          />
        )}
        {view.tail.length > 0 && (
          <HealthBlock
            tint={neutral}
            color={colors.text3}
            first={`尾月合约（非故障）：${tailShown
              .map((s) => `${s.symbol}（${formatDuration(lagOf(s))}未更新）`)
              .join("、")}${view.tail.length > 4 ? ` 等 ${view.tail.length} 个` : ""}`}
            second="合约到期或流动性枯竭之后就不会再出新 K 线 —— 这不是数据断了， 所以不进待办。判定依据：持仓归零、已过合约月份，或停了 6 小时以上 且最后 20 分钟成交极少。"
          />
        )}
      </div>
    </Card>
  );
}

function HealthRow({
  icon,
  label,
  fine,
  children,
  testId,
}: {
  icon: ReactNode;
  label: string;
  fine: boolean;
  children: ReactNode;
  testId?: string;
}) {
  return (
    <div
      data-testid={testId}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        minHeight: 30,
        padding: "0 10px",
        borderRadius: radii.btn,
        background: colors.block,
        fontSize: 12,
      }}
    >
      {icon}
      <span style={{ color: colors.text2, fontWeight: 500, flexShrink: 0 }}>{label}</span>
      <span style={{ width: 1, height: 12, background: colors.lineStrong, flexShrink: 0 }} />
      <span
        style={{
          display: "flex",
          flexWrap: "wrap",
          columnGap: 10,
          flex: 1,
          minWidth: 0,
          color: colors.text3,
        }}
      >
        {children}
      </span>
      <span style={{ color: fine ? colors.ok : colors.warn, flexShrink: 0, fontWeight: 600 }}>
        {fine ? "正常" : "待查"}
      </span>
    </div>
  );
}

function HealthBlock({
  tint,
  color,
  first,
  second,
}: {
  tint: { background: string; border: string };
  color: string;
  first: string;
  second: string;
}) {
  return (
    <div
      data-testid="today.health.block"
      style={{
        marginTop: 8,
        padding: "8px 10px",
        borderRadius: radii.btn,
        background: tint.background,
        border: `1px solid ${tint.border}`,
        color,
        fontSize: 12,
      }}
    >
      <div>{first}</div>
      <div style={{ marginTop: 2, fontSize: 11, opacity: 0.85 }}>{second}</div>
    </div>
  );
}
