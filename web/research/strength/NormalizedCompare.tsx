import { useState } from "react";

import type { MacroAsset } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { Select } from "../../foundation/ui/Select";
import { chartPanel } from "../market/marketUi";
import { OverlayAxes } from "../market/OverlayAxes";
import { overlayPath, overlayScale } from "../market/overlayScale";
import { useElementSize } from "../useElementSize";
import { comparisonAsset, rebase } from "./strength";

const currentColor = "#4C7DFF";
const otherColor = "#666F82";

export function NormalizedCompare({
  asset,
  peers,
}: {
  asset: MacroAsset;
  peers: readonly MacroAsset[];
}) {
  const [chosen, setChosen] = useState<string | null>(null);
  const other = comparisonAsset(asset, peers, chosen);
  const options = peers
    .filter((p) => p.key !== asset.key)
    .map((p) => ({ value: p.key, label: p.name }));

  return (
    <div data-testid="market.norm">
      <div style={{ display: "flex", alignItems: "center", gap: 8, fontSize: 12, marginBottom: 8 }}>
        <span style={{ color: currentColor }}>■ {asset.name}</span>
        <span style={{ color: colors.text4 }}>对比</span>
        <Select
          value={other.key === asset.key ? "" : other.key}
          options={options}
          onChange={setChosen}
          width={140}
        />
        <span style={{ color: colors.text5 }}>· 各自除以区间首值 ×100，首日 = 100</span>
      </div>
      <div style={chartPanel}>
        <NormalizedChart
          current={rebase(asset.bars ?? [])}
          other={rebase(other.bars ?? [])}
          currentLabel={asset.name}
          otherLabel={other.name}
        />
      </div>
    </div>
  );
}

const height = 320;
const axisWidth = 48;

export function NormalizedChart({
  current,
  other,
  currentLabel,
  otherLabel,
}: {
  current: readonly (number | null)[];
  other: readonly (number | null)[];
  currentLabel: string;
  otherLabel: string;
}) {
  const [ref, { width }] = useElementSize<HTMLDivElement>();
  const n = Math.min(current.length, other.length);
  const a = current.slice(current.length - n);
  const b = other.slice(other.length - n);
  const scale =
    n > 0 && width > 0 ? overlayScale([...a, ...b], n, width, height, axisWidth, 1) : null;

  return (
    <div>
      {/* Above the plot, not over it, so it never hides the start of the lines. */}
      <div style={{ display: "flex", gap: 10, padding: "2px 6px 4px", fontSize: 11 }}>
        <span style={{ color: currentColor }}>■ {currentLabel}</span>
        <span style={{ color: otherColor }}>■ {otherLabel}</span>
        <span style={{ color: colors.text5 }}>首日 = 100</span>
      </div>
      <div ref={ref} style={{ width: "100%", height }}>
        {scale && (
          <svg width={width} height={height} style={{ display: "block" }}>
            <OverlayAxes scale={scale} />
            {n > 1 && (
              <>
                <path d={overlayPath(b, scale)} fill="none" stroke={otherColor} strokeWidth={1.2} />
                <path
                  d={overlayPath(a, scale)}
                  fill="none"
                  stroke={currentColor}
                  strokeWidth={1.8}
                />
              </>
            )}
          </svg>
        )}
      </div>
    </div>
  );
}
