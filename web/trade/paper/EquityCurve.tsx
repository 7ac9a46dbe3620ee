import { formatNumber } from "../../foundation/format";
import { colors } from "../../foundation/theme";
import { EmptyState } from "../../foundation/ui/EmptyState";
import { signedPercentText } from "./paperMath";
import { equityGeometry, equitySeries } from "./reportMath";

export interface EquityCurveProps {
  days: readonly { day: string; equity: number }[];
  points: readonly { ts: number; equity: number }[];
  initialCash: number;
}

export function EquityCurve({ days, points, initialCash }: EquityCurveProps) {
  const series = equitySeries(days, points, initialCash);
  const pts = series.points;
  if (pts.length < 2) {
    return (
      <EmptyState
        text={
          days.length === 1
            ? "还需要一个交易日的快照才能连线"
            : "净值按日记录，从引擎下一次落盘开始积累（之前只有平仓时点的已实现曲线）"
        }
      />
    );
  }
  const values = pts.map((p) => p.value);
  const g = equityGeometry(values, initialCash);
  const first = values[0]!;
  const last = values[values.length - 1]!;
  const color = last >= first ? colors.up : colors.down;
  const line = g.coords.map((c) => `${c.x},${c.y}`).join(" ");
  const area = `M${g.coords[0]!.x},74 L${line.replaceAll(" ", " L")} L${g.coords[g.coords.length - 1]!.x},74 Z`;
  const mid = Math.floor((pts.length - 1) / 2);
  const labels = [
    { i: 0, anchor: "start" },
    { i: mid, anchor: "middle" },
    { i: pts.length - 1, anchor: "end" },
  ] as const;
  const change = first > 0 ? (last / first - 1) * 100 : null;
  return (
    <div data-testid="paper.equity">
      <svg viewBox="0 0 1000 92" preserveAspectRatio="none" width="100%" height={92}>
        <defs>
          <linearGradient id="eqfill" x1="0" y1="0" x2="0" y2="1">
            <stop offset="0" stopColor={color} stopOpacity={0.22} />
            <stop offset="1" stopColor={color} stopOpacity={0} />
          </linearGradient>
        </defs>
        {g.baseY !== null && (
          <line
            x1={4}
            x2={996}
            y1={g.baseY}
            y2={g.baseY}
            stroke={colors.line}
            strokeDasharray="4 4"
            strokeWidth={1}
          />
        )}
        <path d={area} fill="url(#eqfill)" />
        <polyline
          points={line}
          fill="none"
          stroke={color}
          strokeWidth={1.8}
          strokeLinejoin="round"
        />
        {labels.map(({ i, anchor }) => (
          <text
            key={anchor}
            x={Math.min(976, Math.max(24, g.coords[i]!.x))}
            y={90}
            fontSize={10}
            fill={colors.text5}
            textAnchor={anchor}
          >
            {pts[i]!.label}
          </text>
        ))}
      </svg>
      <div
        style={{
          display: "flex",
          justifyContent: "space-between",
          gap: 10,
          fontSize: 10.5,
          color: colors.text5,
        }}
      >
        <span>{pts[0]!.label}</span>
        <span>{`起点 ¥${formatNumber(first, 0)} → 现在 ¥${formatNumber(last, 0)}`}</span>
        <span>{`区间 ¥${formatNumber(g.lo, 0)} ~ ¥${formatNumber(g.hi, 0)}`}</span>
        {change !== null && <b style={{ color }}>{signedPercentText(change)}</b>}
        <span>{pts[pts.length - 1]!.label}</span>
      </div>
      {series.withInitial && days.length >= 2 && (
        <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 6 }}>
          {`左端从初始资金 ¥${formatNumber(initialCash, 0)} 起算 —— 那个点之前没有逐日快照，是两点直连；之后每个交易日收一个点。`}
        </div>
      )}
      {series.withInitial && days.length === 1 && (
        <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 6 }}>
          {`只有今天一个快照：这条线是「初始资金 ¥${formatNumber(initialCash, 0)} → 现在」直连，中间的路径没有记录。明天起按日连成真实曲线。`}
        </div>
      )}
      {series.fromRealised && (
        <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 6 }}>
          {"这是「平仓时点已实现」口径，不含持仓浮动 —— 日权益快照从引擎下次落盘开始积累。"}
        </div>
      )}
    </div>
  );
}
