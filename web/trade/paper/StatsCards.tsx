import { formatNumber, signColor, wholePercent } from "../../foundation/format";
import { listKeys } from "../../foundation/listKeys";
import type { PaperReport, RuleStats } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { Card } from "../../foundation/ui/Card";
import { EmptyState } from "../../foundation/ui/EmptyState";
import { SectionHeader } from "../../foundation/ui/SectionHeader";
import { Tag } from "../../foundation/ui/Tag";
import { formatSignedYuan } from "./paperMath";
import { exitMixOrder, exitReasonLabels, formatRate, formatRatio } from "./reportMath";
import { StatTile } from "./StatTile";

const orDash = (v: number | null | undefined, text: string) =>
  typeof v === "number" ? text : "--";
const sign = (v: number) => (v >= 0 ? "+" : "");

/** A per-rule or per-symbol average: a return fraction for premium rows, else a multiple of R. */
export function averageText(avg: number | null | undefined, kind: string | undefined): string {
  if (typeof avg !== "number") return "--";
  return kind === "premium"
    ? `${sign(avg)}${formatNumber(avg * 100, 1)}%`
    : `${sign(avg)}${formatNumber(avg, 2)}R`;
}

export interface TradeStatsCardProps {
  report: PaperReport | null;
  openPositions: number;
}

export function TradeStatsCard({ report, openPositions }: TradeStatsCardProps) {
  const st = report?.stats;
  const option = st?.instrument === "option";

  const u = report?.summary?.unrealized_pnl ?? 0;
  return (
    <Card>
      <SectionHeader
        title="交易统计"
        extra={
          <span style={{ fontSize: 11, color: colors.text5 }}>
            {option ? "期权" : "期货"} · {st ? `${st.closed_trades} 笔平仓` : "…"} · 不含浮动
          </span>
        }
      />
      {!st ? (
        <EmptyState text="还没有平仓的回合" />
      ) : (
        <>
          <div
            data-testid="paper.stats"
            style={{ display: "grid", gridTemplateColumns: "repeat(4, minmax(0,1fr))", gap: 14 }}
          >
            <StatTile label="胜率" value={formatRate(st.win_rate)} sub="已平仓回合" />
            <StatTile label="盈亏比" value={formatRatio(st.payoff)} sub="平均盈利 / 平均亏损" />
            <StatTile
              label="盈利因子"
              value={formatRatio(st.profit_factor)}
              sub="总盈利 / 总亏损"
            />
            <StatTile
              label="平均每笔"
              value={formatSignedYuan(st.expectancy)}
              tone={signColor(st.expectancy ?? 0)}
              sub="金额 · 含双边手续费"
            />
            <StatTile
              label="平均盈利"
              value={formatSignedYuan(st.avg_win)}
              tone={colors.up}
              sub={
                typeof st.largest_win === "number"
                  ? `单笔最大 ${formatSignedYuan(st.largest_win)}`
                  : "还没有盈利回合"
              }
            />
            <StatTile
              label="平均亏损"
              value={typeof st.avg_loss === "number" ? formatSignedYuan(-st.avg_loss) : "--"}
              tone={colors.down}
              sub={
                typeof st.largest_loss === "number"
                  ? `单笔最大 ${formatSignedYuan(-st.largest_loss)}`
                  : "还没有亏损回合"
              }
            />
            <StatTile
              label="累计净额"
              value={formatSignedYuan(st.net_pnl)}
              tone={signColor(st.net_pnl)}
              sub={`手续费 ¥${formatNumber(st.total_fees)}`}
            />
            {option ? (
              <StatTile
                label="平均权利金"
                value={orDash(st.avg_premium, `¥${formatNumber(st.avg_premium, 0)}`)}
                sub="单笔押注规模"
              />
            ) : (
              <StatTile
                label="平均 R"
                value={orDash(st.avg_r, `${sign(st.avg_r ?? 0)}${formatNumber(st.avg_r, 2)}R`)}
                tone={signColor(st.avg_r ?? 0)}
                sub="价格盈亏 / 止损距离"
              />
            )}
            {option ? (
              <StatTile
                label="权利金回报"
                value={orDash(
                  st.premium_return,
                  `${sign(st.premium_return ?? 0)}${formatNumber((st.premium_return ?? 0) * 100, 1)}%`,
                )}
                tone={signColor(st.premium_return ?? 0)}
                sub={
                  typeof st.total_premium === "number"
                    ? `投入 ¥${formatNumber(st.total_premium, 0)}`
                    : "旧成交缺乘数，无法回溯"
                }
              />
            ) : (
              <StatTile
                label="单笔波动"
                value={orDash(st.std_pnl, `¥${formatNumber(st.std_pnl, 0)}`)}
                sub="逐笔净额标准差"
              />
            )}
            <StatTile
              label="最大回撤"
              value={formatRate(st.max_drawdown)}
              sub={
                st.drawdown_basis === "equity" ? "按每日权益（含浮动）" : "按平仓时点（无日快照）"
              }
            />
            <StatTile
              label="夏普"
              value={formatRatio(st.sharpe)}
              tone={typeof st.sharpe === "number" && st.sharpe < 0 ? colors.warn : null}
              sub={
                typeof st.sharpe === "number"
                  ? `年化 · ${st.trading_days} 个交易日`
                  : st.sharpe_note || "样本不足"
              }
            />
            <StatTile
              label={option ? "止盈线命中" : "止盈命中"}
              value={formatRate(st.target_rate)}
              sub={
                wholePercent(st.stop_rate) === null
                  ? "出场构成看下面"
                  : `止损 ${wholePercent(st.stop_rate)}%`
              }
            />
          </div>
          {option && typeof st.total_premium !== "number" && (
            <div style={{ fontSize: 11, color: colors.text4, marginTop: 10 }}>
              {
                "这几笔期权是在「乘数入账」之前平掉的，权利金成本无法回溯 —— 权利金回报暂缺。仍在仓的合约平仓后会正常统计（乘数从开仓行取， 开仓行缺失时取平仓行）。"
              }
            </div>
          )}
          {st.closed_trades > 0 && (
            <div
              style={{
                fontSize: 11,
                color: colors.text4,
                marginTop: 10,
                display: "flex",
                gap: 10,
                flexWrap: "wrap",
              }}
            >
              出场构成
              {exitMixOrder
                .filter((k) => (st.exit_mix?.[k] ?? 0) > 0)
                .map((k) => {
                  const n = st.exit_mix[k]!;
                  return (
                    <span key={k}>
                      {exitReasonLabels[k]} <b>{n}</b> {Math.round((n / st.closed_trades) * 100)}%
                    </span>
                  );
                })}
            </div>
          )}
        </>
      )}
      <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 10 }}>
        只统计已平仓回合
        {openPositions > 0 && (
          <>
            {`；在仓 ${openPositions} 笔浮动 `}
            <b style={{ color: signColor(u) }}>{formatSignedYuan(u)}</b>
            {" 不计入本卡 —— 含浮动的账户口径看上面的「账户概览」"}
          </>
        )}
      </div>
    </Card>
  );
}

export function RuleStatsCard({ rows, option }: { rows: readonly RuleStats[]; option: boolean }) {
  // A key the engine repeats is numbered, so that no row of an earlier report stays on screen.
  const keys = listKeys(rows.map((r) => r.key));
  return (
    <Card>
      <SectionHeader
        title="按信号规则统计"
        extra={
          <span style={{ fontSize: 11, color: colors.text5 }}>
            按回合净额（已扣双边手续费）聚合
          </span>
        }
      />
      {rows.length === 0 ? (
        <EmptyState text="有平仓记录后按规则聚合" />
      ) : (
        <div className="zq-scroll">
          <table className="zq-rows" style={{ width: "100%", fontSize: 12 }}>
            <thead>
              <tr>
                <th style={{ textAlign: "left" }}>规则</th>
                <th style={{ textAlign: "right" }}>笔数</th>
                <th style={{ textAlign: "right" }}>胜率</th>
                <th style={{ textAlign: "right" }}>{option ? "平均回报" : "平均 R"}</th>
                <th style={{ textAlign: "right" }}>累计盈亏</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r, i) => (
                <tr key={keys[i]}>
                  <td style={{ fontFamily: fonts.mono }}>
                    {r.rule_id}{" "}
                    {r.thin && (
                      <Tag tone="warn" size="sm">
                        样本不足
                      </Tag>
                    )}
                  </td>
                  <td style={{ textAlign: "right" }}>{r.closed_trades}</td>
                  <td style={{ textAlign: "right" }}>{formatRate(r.win_rate)}</td>
                  <td style={{ textAlign: "right", color: signColor(r.avg_r ?? 0) }}>
                    {averageText(r.avg_r, r.r_kind)}
                  </td>
                  <td style={{ textAlign: "right", color: signColor(r.net_pnl) }}>
                    {formatSignedYuan(r.net_pnl)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </Card>
  );
}
