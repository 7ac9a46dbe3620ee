import { colors } from "../../foundation/theme";
import { linePath } from "./linePath";
import { isFiniteNumber } from "./marketFormat";

const width = 44;
const height = 20;

type Values = readonly (number | null | undefined)[];

export function sparklinePath(values: Values): string {
  const real = values.filter(isFiniteNumber);
  const min = Math.min(...real);
  const span = Math.max(...real) - min || 1;
  const last = values.length - 1;
  return linePath(
    values,
    (i) => (i / last) * width,
    (v) => height - ((v - min) / span) * 16 - 2,
  );
}

export function Sparkline({ values, up }: { values: Values; up: boolean }) {
  if (values.filter(isFiniteNumber).length < 2) {
    return <span style={{ display: "inline-block", width, flexShrink: 0 }} />;
  }
  return (
    <svg width={width} height={height} style={{ flexShrink: 0 }} aria-hidden="true">
      <path
        d={sparklinePath(values)}
        fill="none"
        stroke={up ? colors.up : colors.down}
        strokeWidth={1.3}
        strokeLinejoin="round"
      />
    </svg>
  );
}
