import { chartColors, colors } from "../../foundation/theme";
import { formatCardPrice, isCandle, sparklineRange, type SparkBar } from "./monitorMath";

export const sparklineWidth = 300;
const inset = 7;
const labelColumn = 38;
const labelStep = 11;
export const ma5Color = "#E6C07B";
export const ma20Color = "#8B949E";

export interface CandleSparklineProps {
  bars: readonly SparkBar[];
  height: number;
  entry?: number | null;
  stop?: number | null;
  target?: number | null;
  targetArmed?: boolean;
  ma5: readonly (number | null)[];
  ma20: readonly (number | null)[];
}

export function CandleSparkline(props: CandleSparklineProps) {
  const { bars, height, ma5, ma20 } = props;
  const { lo, hi } = sparklineRange(bars);
  const y = (v: number) => inset + (1 - (v - lo) / (hi - lo)) * (height - 2 * inset);
  const clampY = (v: number) => Math.max(0, Math.min(height, y(v)));
  const w = bars.length ? sparklineWidth / bars.length : sparklineWidth;
  const x = (i: number) => i * w + w / 2;
  const poly = (values: readonly (number | null)[]) =>
    values.flatMap((v, i) => (v === null ? [] : [`${x(i)},${clampY(v)}`])).join(" ");
  type Level = { v: number | null | undefined; color: string; dash: string | undefined };
  const levels: Level[] = [
    { v: props.target, color: colors.ok, dash: props.targetArmed === false ? "2 3" : undefined },
    { v: props.entry, color: colors.primarySoft, dash: "3 3" },
    { v: props.stop, color: colors.up, dash: undefined },
  ];
  const lines = levels.flatMap((l) =>
    typeof l.v === "number" && l.v > 0 ? [{ ...l, v: l.v }] : [],
  );
  // A series without open, high and low is drawn as a line through its closes.
  const candles = bars.every(isCandle);
  const closes = candles ? [] : bars.map((b) => b.close ?? null);
  // Lines beyond the range share an edge: their labels stack away from it instead of overlapping.
  let aboveCount = 0;
  let belowCount = 0;
  const labels = lines.map((l) => {
    if (l.v > hi) return { ...l, edge: "above" as const, place: { top: labelStep * aboveCount++ } };
    if (l.v < lo)
      return { ...l, edge: "below" as const, place: { bottom: labelStep * belowCount++ } };
    return { ...l, edge: "inside" as const, place: { top: y(l.v), transform: "translateY(-50%)" } };
  });

  return (
    <div style={{ position: "absolute", inset: 0, display: "flex" }}>
      <svg
        width={`calc(100% - ${labelColumn}px)`}
        height={height}
        viewBox={`0 0 ${sparklineWidth} ${height}`}
        preserveAspectRatio="none"
        style={{ flex: "none" }}
      >
        {[0.32, 0.74].map((f) => (
          <line
            key={f}
            x1={0}
            x2={sparklineWidth}
            y1={height * f}
            y2={height * f}
            stroke={chartColors.grid}
          />
        ))}
        {!candles && (
          <polyline
            data-testid="monitor.closeLine"
            points={poly(closes)}
            fill="none"
            stroke={colors.warn}
            strokeWidth={1.4}
            strokeLinejoin="round"
          />
        )}
        {bars.map((b, i) => {
          if (!candles || !isCandle(b)) return null;
          const { open, high, low, close } = b;
          const color = close >= open ? colors.up : colors.down;
          const top = y(Math.max(open, close));
          const body = Math.max(1, y(Math.min(open, close)) - top);
          return (
            <g key={i}>
              <line
                x1={x(i)}
                x2={x(i)}
                y1={y(high)}
                y2={y(low)}
                stroke={color}
                strokeWidth={1}
                opacity={0.8}
              />
              <rect
                x={x(i) - 0.32 * w}
                y={top}
                width={Math.max(1.2, 0.64 * w)}
                height={body}
                fill={color}
                opacity={0.92}
              />
            </g>
          );
        })}
        <polyline
          points={poly(ma20)}
          fill="none"
          stroke={ma20Color}
          strokeWidth={1.2}
          opacity={0.85}
        />
        <polyline
          points={poly(ma5)}
          fill="none"
          stroke={ma5Color}
          strokeWidth={1.2}
          opacity={0.95}
        />
        {lines.map((l) => {
          if (l.v > hi)
            return (
              <rect
                key={l.color}
                x={0}
                y={0}
                width={sparklineWidth}
                height={3}
                fill={l.color}
                opacity={0.75}
              />
            );
          if (l.v < lo)
            return (
              <rect
                key={l.color}
                x={0}
                y={height - 3}
                width={sparklineWidth}
                height={3}
                fill={l.color}
                opacity={0.75}
              />
            );
          return (
            <line
              key={l.color}
              x1={0}
              x2={sparklineWidth}
              y1={y(l.v)}
              y2={y(l.v)}
              stroke={l.color}
              strokeWidth={1}
              strokeDasharray={l.dash}
              opacity={0.9}
            />
          );
        })}
      </svg>
      <div style={{ position: "relative", width: labelColumn, flex: "none" }}>
        {labels.map((l) => (
          <span
            key={l.color}
            data-testid="monitor.lineLabel"
            style={{
              position: "absolute",
              right: 2,
              fontSize: 8.5,
              fontWeight: 500,
              lineHeight: `${labelStep}px`,
              whiteSpace: "nowrap",
              color: l.color,
              ...l.place,
            }}
          >
            {l.edge === "above" ? "↑ " : l.edge === "below" ? "↓ " : ""}
            {formatCardPrice(l.v)}
          </span>
        ))}
      </div>
    </div>
  );
}
