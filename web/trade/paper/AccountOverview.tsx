import type { ReactNode } from "react";

import { formatNumber, signColor } from "../../foundation/format";
import type { TradeSnapshot } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { Card } from "../../foundation/ui/Card";
import { SectionHeader } from "../../foundation/ui/SectionHeader";
import { Tag } from "../../foundation/ui/Tag";
import { formatSignedYuan, premiumRoomTile, premiumShareText, todayPnlTile } from "./paperMath";
import { StatTile } from "./StatTile";

export interface AccountOverviewProps {
  s: TradeSnapshot;
  /** The last read of the account failed: the figures are the last ones the engine gave. */
  stale?: boolean;
  initialCash: number;
  foot?: ReactNode;
}

function riskTone(risk: number): string {
  if (risk <= 0.3) return colors.ok;
  if (risk <= 0.6) return colors.warn;
  return colors.up;
}

function accountTag(s: TradeSnapshot, stale: boolean) {
  if (stale) {
    return (
      <Tag tone="warn" title="最近一次刷新没取到账户，显示的是上次取到的数字">
        快照
      </Tag>
    );
  }
  return s.live ? <Tag tone="primary">实时</Tag> : <Tag tone="warn">纸上 · 快照</Tag>;
}

export function AccountOverview({ s, stale = false, initialCash, foot }: AccountOverviewProps) {
  const option = s.instrument === "option";
  const today = todayPnlTile(s);
  const room = premiumRoomTile(s);
  return (
    <Card>
      <SectionHeader
        title="账户概览"
        extra={<span data-testid="paper.accountTag">{accountTag(s, stale)}</span>}
      />
      {!s.live && (
        <div
          style={{
            background: "rgba(245,165,36,0.07)",
            border: "1px solid rgba(245,165,36,0.18)",
            borderRadius: 8,
            padding: "8px 10px",
            fontSize: 11.5,
            color: colors.warn,
            marginBottom: 12,
          }}
        >
          {"未接入实时交易台（config/trading.yaml 里 enabled: false）。 下方数字取自"}
          <b>最后一次运行</b>
          {"的落盘快照，不是当下持仓。"}
        </div>
      )}
      <div
        data-testid="paper.overview"
        style={{ display: "grid", gridTemplateColumns: "repeat(5, minmax(0, 1fr))", gap: 12 }}
      >
        <StatTile
          label="账户权益"
          value={`¥${formatNumber(s.equity)}`}
          sub={`初始 ¥${formatNumber(initialCash)}`}
        />
        <StatTile
          label={today.label}
          value={formatSignedYuan(today.value)}
          tone={signColor(today.value)}
          sub={today.sub}
        />
        <StatTile
          label={option ? "账户现金" : "可用资金"}
          value={`¥${formatNumber(s.available ?? s.cash)}`}
          sub={option ? "买权全额付权利金，无保证金占用" : `现金 ¥${formatNumber(s.cash)}`}
        />
        {option ? (
          <>
            <StatTile
              label="可开新仓"
              value={`¥${formatNumber(s.premium_room ?? 0)}`}
              tone={room.tone ? colors.warn : null}
              sub={room.sub}
            />
            <StatTile
              label="已投权利金"
              value={`¥${formatNumber(s.premium_used ?? 0)}`}
              sub={premiumShareText(s)}
            />
          </>
        ) : (
          <>
            <StatTile
              label="占用保证金"
              value={`¥${formatNumber(s.margin_used ?? s.position_value)}`}
              sub={`名义敞口 ¥${formatNumber(s.position_value)}`}
            />
            <StatTile
              label="风险度（保证金/权益）"
              value={
                typeof s.risk_degree === "number"
                  ? `${formatNumber(s.risk_degree * 100, 1)}%`
                  : "--"
              }
              tone={typeof s.risk_degree === "number" ? riskTone(s.risk_degree) : null}
              sub="≤30% 安全 · ≤60% 关注"
            />
          </>
        )}
      </div>
      {foot}
    </Card>
  );
}
