import { colors } from "../../foundation/theme";

const width = 44;
const height = 20;

export function sparklinePoints(values: readonly number[]): string {
  const min = Math.min(...values);
  const span = Math.max(...values) - min || 1;
  const last = values.length - 1;
  return values
    .map(
      (v, i) =>
        `${((i / last) * width).toFixed(1)},${(height - ((v - min) / span) * 16 - 2).toFixed(1)}`,
    )
    .join(" ");
}

export function Sparkline({ values, up }: { values: readonly number[]; up: boolean }) {
  if (values.length < 2) return <span style={{ display: "inline-block", width, flexShrink: 0 }} />;
  return (
    <svg width={width} height={height} style={{ flexShrink: 0 }} aria-hidden="true">
      <polyline
        points={sparklinePoints(values)}
        fill="none"
        stroke={up ? colors.up : colors.down}
        strokeWidth={1.3}
        strokeLinejoin="round"
      />
    </svg>
  );
}
