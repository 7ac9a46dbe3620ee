import type { ReactNode } from "react";

import { formatNumber } from "../../foundation/format";
import type { PendingLine, Position } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { LinesEditor } from "../lines/LinesEditor";
import type { LineGuard } from "../lines/linesEditorMath";
import { AddByAmount } from "./AddByAmount";
import { CloseMenu } from "./CloseMenu";
import type { ActionOutcome, AddOutcome } from "./positionActions";
import { daysToExpiry } from "./paperMath";

export interface PositionDetailProps {
  p: Position;
  guard: Partial<LineGuard> | undefined;
  wait: PendingLine | undefined;
  busy: boolean;
  onSetLines: (symbol: string, lines: Record<string, unknown>) => Promise<ActionOutcome>;
  onClose: (symbol: string, ratio: number) => Promise<ActionOutcome>;
  onAdd: (symbol: string, amount: number) => Promise<AddOutcome>;
}

function DetailMetric(props: { label: string; value: ReactNode; tone?: string; hint?: string }) {
  return (
    <div style={{ minWidth: 0 }}>
      <div style={{ fontSize: 10, color: colors.text5 }}>{props.label}</div>
      <div
        className="tnum"
        style={{ fontSize: 13, fontWeight: 500, color: props.tone ?? colors.text1 }}
      >
        {props.value}
        {props.hint && (
          <span style={{ fontSize: 9, color: colors.text5, marginLeft: 4 }}>{props.hint}</span>
        )}
      </div>
    </div>
  );
}

const divider = <div style={{ height: 1, background: colors.line }} />;

export function PositionDetail({
  p,
  guard,
  wait,
  busy,
  onSetLines,
  onClose,
  onAdd,
}: PositionDetailProps) {
  const option = p.instrument === "option";
  const pnl = p.unrealized_pnl;
  const hasPrice = typeof p.last_price === "number";
  const priceHint = !hasPrice
    ? "当次运行没取到报价"
    : p.mark_stale
      ? "这一档当日没有成交，链上给的是昨结算价 —— 浮盈亏不是实时值"
      : undefined;
  return (
    <div
      data-testid="paper.detail"
      style={{
        background: colors.block,
        borderLeft: `2px solid ${colors.primary}`,
        padding: "12px 14px",
        display: "flex",
        flexDirection: "column",
        gap: 10,
      }}
    >
      <div style={{ display: "flex", alignItems: "flex-start", gap: 22, flexWrap: "wrap" }}>
        <DetailMetric label="开仓成本" value={p.avg_price > 0 ? formatNumber(p.avg_price) : "--"} />
        <DetailMetric
          label={p.mark_stale ? "最新权利金 · 结算价" : "最新权利金"}
          value={hasPrice ? formatNumber(p.last_price) : "待行情"}
          hint={priceHint}
        />
        {option && (
          <>
            <DetailMetric label="标的价" value={formatNumber(p.mark_underlying)} />
            <DetailMetric
              label="成交标的价"
              value={
                typeof p.entry_underlying === "number" ? formatNumber(p.entry_underlying) : "未记录"
              }
              hint={typeof p.entry_underlying === "number" ? undefined : "旧持仓无记录"}
            />
          </>
        )}
        <DetailMetric label="名义市值" value={formatNumber(p.notional)} />
        <DetailMetric
          label="浮盈亏"
          value={typeof pnl === "number" ? `${pnl >= 0 ? "+" : ""}${formatNumber(pnl)}` : "--"}
          tone={typeof pnl !== "number" ? colors.text5 : pnl >= 0 ? colors.up : colors.down}
        />
        {typeof p.premium_paid === "number" && (
          <DetailMetric label="付出权利金" value={formatNumber(p.premium_paid)} />
        )}
        {option && (
          <div style={{ marginLeft: "auto", display: "flex", gap: 16, alignItems: "flex-start" }}>
            <DetailMetric label="剩余" value={`${daysToExpiry(p.expiry)} 天`} />
            <CloseMenu p={p} busy={busy} onClose={onClose} />
          </div>
        )}
      </div>
      {divider}
      {option ? (
        <LinesEditor p={p} guard={guard} wait={wait} busy={busy} onSetLines={onSetLines} />
      ) : (
        <div style={{ fontSize: 11.5, color: colors.text3 }}>
          期货模式由规则引擎决定出场
          {typeof p.stop === "number" && ` · 止损 ${formatNumber(p.stop)}`}
          {typeof p.target === "number" && ` · 止盈 ${formatNumber(p.target)}`}
        </div>
      )}
      {divider}
      {option ? (
        <AddByAmount p={p} busy={busy} onAdd={onAdd} />
      ) : (
        <div style={{ fontSize: 11.5, color: colors.text3 }}>
          合约乘数 {p.multiplier ?? "--"} · 手数 {formatNumber(p.qty, 0)}
        </div>
      )}
      {option && (p.pick_note || p.rule_id) && (
        <div style={{ fontSize: 10.5, color: colors.text5, display: "flex", gap: 12 }}>
          {p.pick_note && <span>选档：{p.pick_note}</span>}
          {p.rule_id && <span>来源：{p.rule_id}</span>}
          {p.expiry && <span>到期：{p.expiry}</span>}
        </div>
      )}
    </div>
  );
}
