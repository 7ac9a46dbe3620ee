import type { CSSProperties } from "react";

import type { MacroAsset } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { marketFormatPct } from "../market/marketFormat";
import { pressable } from "../market/marketUi";
import { HeatCell } from "./HeatCell";
import { flowGrid, type FlowPair } from "./strength";

const cell: CSSProperties = {
  padding: "4px 6px",
  borderTop: `1px solid ${colors.line}`,
  textAlign: "center",
};

export function RelativeStrengthGrid({
  assets,
  onPick,
}: {
  assets: readonly MacroAsset[];
  onPick: (key: string) => void;
}) {
  const grid = flowGrid(assets);
  const pair = (p: FlowPair) => `${p.row.name} / ${p.col.name} ${marketFormatPct(p.value)}`;

  return (
    <div data-testid="market.flow">
      <div style={{ fontSize: 11.5, color: colors.text4, marginBottom: 8, lineHeight: 1.7 }}>
        格子 = 行 ÷ 列 的 20 日变化。红=行强于列。不用知道金额，比值走强本身就是钱在挪的证据。
        <span style={{ color: colors.text3 }}>同一对反过来是倒数（+26% ↔ −21%）</span>
        {grid.strongest && (
          <span style={{ marginLeft: 12 }}>
            最强一对 <b style={{ color: colors.up }}>{pair(grid.strongest)}</b>
          </span>
        )}
        {grid.weakest && (
          <span style={{ marginLeft: 12 }}>
            最弱一对 <b style={{ color: colors.down }}>{pair(grid.weakest)}</b>
            {grid.weakestIsReverse && (
              <span style={{ color: colors.text5 }}>（就是上面那对反过来，同一笔钱）</span>
            )}
          </span>
        )}
        {grid.weakestIsReverse && grid.secondWeakest && (
          <span style={{ marginLeft: 12, color: colors.text3 }}>
            次弱 {pair(grid.secondWeakest)}
          </span>
        )}
      </div>
      <div style={{ overflowX: "auto" }}>
        <table style={{ width: "100%", borderCollapse: "collapse", fontSize: 12 }}>
          <thead>
            <tr>
              <th
                style={{
                  ...cell,
                  borderTop: "none",
                  textAlign: "left",
                  fontSize: 11,
                  color: colors.text5,
                }}
              >
                行 ÷ 列
              </th>
              {grid.members.map((m) => (
                <th
                  key={m.key}
                  style={{
                    ...cell,
                    borderTop: "none",
                    fontSize: 11,
                    fontWeight: 500,
                    color: colors.text3,
                  }}
                >
                  {m.name}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {grid.members.map((row, r) => (
              <tr
                key={row.key}
                aria-label={row.name}
                {...pressable(() => onPick(row.key))}
                style={{ cursor: "pointer" }}
              >
                <td style={{ ...cell, textAlign: "left", color: colors.text2 }}>{row.name}</td>
                {grid.cells[r]!.map((v, c) => (
                  <td key={c} style={cell}>
                    {v === null ? (
                      <span style={{ color: colors.text5 }}>—</span>
                    ) : (
                      <HeatCell value={v} scale={grid.scale} />
                    )}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
