import { colors } from "../../foundation/theme";
import { overlayScale, polylinePoints } from "../market/overlayScale";
import { useElementSize } from "../useElementSize";
import { isEdgeMember, memberLineColor, type MomentumSector } from "./momentum";

const height = 340;
const axisWidth = 46;

export function SectorOverlayChart({ sector }: { sector: MomentumSector }) {
  const [ref, { width }] = useElementSize<HTMLDivElement>();
  const points = sector.dates.length;
  const members = sector.members;
  // The mean curve stays inside the members' range, so it does not set the axis.
  const scale =
    width > 0 && points > 0
      ? overlayScale(
          members.flatMap((m) => m.curve ?? []),
          points,
          width,
          height,
          axisWidth,
        )
      : null;
  const n = members.length;

  return (
    <div ref={ref} style={{ width: "100%", height }}>
      {scale && (
        <svg width={width} height={height} style={{ display: "block" }}>
          {scale.grid.map((v, i) => (
            <g key={i}>
              <line x1={8} x2={scale.right} y1={scale.y(v)} y2={scale.y(v)} stroke="#1B2028" />
              <text
                x={scale.right + 6}
                y={scale.y(v) + 3}
                fontSize={9.5}
                fill="#8B949E"
                className="mono"
              >
                {v.toFixed(0)}
              </text>
            </g>
          ))}
          <line
            x1={8}
            x2={scale.right}
            y1={scale.y(100)}
            y2={scale.y(100)}
            stroke={colors.lineStrong}
            strokeDasharray="4 4"
          />
          {/* Drawn from the weakest up, so the strongest lie on top. */}
          {members
            .map((m, i) => ({ m, i }))
            .reverse()
            .map(({ m, i }) => {
              const edge = isEdgeMember(i, n);
              return (
                <polyline
                  key={m.key}
                  points={polylinePoints(m.curve ?? [], scale)}
                  fill="none"
                  stroke={memberLineColor(i, n)}
                  strokeWidth={edge ? 1.3 : 1}
                  opacity={edge ? 0.85 : 0.6}
                />
              );
            })}
          <polyline
            points={polylinePoints(sector.agg, scale)}
            fill="none"
            stroke="#E9ECF3"
            strokeWidth={2}
          />
        </svg>
      )}
    </div>
  );
}
