import { colors } from "../../foundation/theme";
import { gridLabel, plotLeft, type OverlayScale } from "./overlayScale";

/** Grid lines with their labels on the right axis, and the dashed base line at 100. */
export function OverlayAxes({ scale }: { scale: OverlayScale }) {
  return (
    <>
      {scale.grid.map((v, i) => (
        <g key={i}>
          <line x1={plotLeft} x2={scale.right} y1={scale.y(v)} y2={scale.y(v)} stroke="#1B2028" />
          <text
            x={scale.right + 6}
            y={scale.y(v) + 3}
            fontSize={9.5}
            fill="#8B949E"
            className="mono"
          >
            {gridLabel(v, scale.digits)}
          </text>
        </g>
      ))}
      <line
        x1={plotLeft}
        x2={scale.right}
        y1={scale.y(100)}
        y2={scale.y(100)}
        stroke={colors.lineStrong}
        strokeDasharray="4 4"
      />
    </>
  );
}
