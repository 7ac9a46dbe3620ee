import { listKeys } from "../../foundation/listKeys";
import { OverlayAxes } from "../market/OverlayAxes";
import { overlayPath, overlayScale } from "../market/overlayScale";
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
          members.flatMap((m) => m.curve),
          points,
          width,
          height,
          axisWidth,
          0,
        )
      : null;
  const n = members.length;
  const keys = listKeys(members.map((m) => m.key));

  return (
    <div ref={ref} style={{ width: "100%", height }}>
      {scale && (
        <svg width={width} height={height} style={{ display: "block" }}>
          <OverlayAxes scale={scale} />
          {/* Drawn from the weakest up, so the strongest lie on top. */}
          {members
            .map((m, i) => ({ m, i }))
            .reverse()
            .map(({ m, i }) => {
              const edge = isEdgeMember(i, n);
              return (
                <path
                  key={keys[i]}
                  d={overlayPath(m.curve, scale)}
                  fill="none"
                  stroke={memberLineColor(i, n)}
                  strokeWidth={edge ? 1.3 : 1}
                  opacity={edge ? 0.85 : 0.6}
                />
              );
            })}
          <path d={overlayPath(sector.agg, scale)} fill="none" stroke="#E9ECF3" strokeWidth={2} />
        </svg>
      )}
    </div>
  );
}
