import { useMemo, useState, type CSSProperties } from "react";

import { listKeys } from "../../foundation/listKeys";
import type { MacroAsset } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { isFiniteNumber, marketChangeColor, marketFormatPct } from "../market/marketFormat";
import { pressable } from "../market/marketUi";
import { HeatCell } from "./HeatCell";
import {
  columnScales,
  matrixFigures,
  sortByStrength,
  strengthPeriods,
  type SortDirection,
  type StrengthField,
} from "./strength";

const th: CSSProperties = {
  position: "sticky",
  top: 0,
  zIndex: 1,
  background: colors.card,
  padding: "6px 8px",
  fontSize: 11,
  fontWeight: 500,
  color: colors.text4,
  textAlign: "right",
  whiteSpace: "nowrap",
};
const td: CSSProperties = {
  padding: "3px 8px",
  borderTop: `1px solid ${colors.line}`,
  textAlign: "right",
  whiteSpace: "nowrap",
};

export function CrossAssetMatrix({
  assets,
  current,
  onPick,
}: {
  assets: readonly MacroAsset[];
  current: MacroAsset | null;
  onPick: (key: string) => void;
}) {
  const [field, setField] = useState<StrengthField>("ytd");
  const [direction, setDirection] = useState<SortDirection>("desc");
  const sorted = useMemo(
    () => sortByStrength(assets, field, direction),
    [assets, field, direction],
  );
  const keys = listKeys(sorted.map((a) => a.key));
  const scales = useMemo(() => columnScales(assets), [assets]);
  const figures = matrixFigures(sorted, field);
  const label = strengthPeriods.find((p) => p.field === field)?.label ?? "";

  const sortBy = (next: StrengthField) => {
    if (next === field) setDirection((d) => (d === "desc" ? "asc" : "desc"));
    else {
      setField(next);
      setDirection("desc");
    }
  };

  const named = (a: MacroAsset | null) =>
    a && (
      <b
        style={{ color: marketChangeColor(a[field]) }}
      >{`${a.name} ${marketFormatPct(a[field])}`}</b>
    );

  return (
    <div data-testid="market.matrix">
      <div
        data-testid="market.matrixFigures"
        style={{
          display: "flex",
          flexWrap: "wrap",
          gap: "4px 14px",
          fontSize: 11.5,
          color: colors.text4,
          marginBottom: 8,
        }}
      >
        <span>
          按 <b style={{ color: colors.text1 }}>{label}</b> 排序 · 点表头换列
        </span>
        {figures.partial > 0 && (
          <span>{`† ${figures.partial} 个资产的数据起点在年内，年初至今为部分区间`}</span>
        )}
        <span>领跑 {named(figures.leader)}</span>
        <span>垫底 {named(figures.laggard)}</span>
        <span>{`状态 ${figures.state}（${figures.positive}/${figures.total} 个 1 月为正）`}</span>
        <span>
          分化度{" "}
          <span className="mono">
            {figures.dispersion == null ? "--" : `${figures.dispersion.toFixed(1)}pp`}
          </span>{" "}
          1 月收益标准差
        </span>
        <span>
          头部集中{" "}
          <span className="mono">
            {figures.concentration == null ? "--" : `${figures.concentration.toFixed(0)}%`}
          </span>{" "}
          前 3 名占全部正收益
        </span>
      </div>
      <div style={{ maxHeight: 460, overflowY: "auto" }}>
        <table style={{ width: "100%", borderCollapse: "collapse", fontSize: 12 }}>
          <thead>
            <tr>
              <th style={{ ...th, textAlign: "left" }}>资产</th>
              <th style={{ ...th, textAlign: "left" }}>组</th>
              {strengthPeriods.map((p) => {
                const active = p.field === field;
                return (
                  <th key={p.field} style={th}>
                    <button
                      type="button"
                      title="点一下按这列排，再点一下反向"
                      onClick={() => sortBy(p.field)}
                      style={{
                        width: "100%",
                        textAlign: "right",
                        fontSize: 11,
                        color: active ? colors.text1 : colors.text4,
                      }}
                    >
                      {p.label}
                      {active && (direction === "desc" ? "↓" : "↑")}
                    </button>
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {sorted.map((a, i) => {
              const isCurrent = a.key === current?.key;
              return (
                <tr
                  key={keys[i]}
                  data-testid="market.matrixRow"
                  aria-label={a.name}
                  {...pressable(() => onPick(a.key))}
                  style={{ cursor: "pointer" }}
                >
                  <td
                    style={{
                      ...td,
                      textAlign: "left",
                      color: isCurrent ? colors.primarySoft : colors.text2,
                      fontWeight: isCurrent ? 600 : 400,
                    }}
                  >
                    {a.name}
                  </td>
                  <td style={{ ...td, textAlign: "left", fontSize: 10.5, color: colors.text5 }}>
                    {a.group}
                  </td>
                  {strengthPeriods.map((p) => {
                    const v = a[p.field];
                    const partial = p.field === "ytd" && a.ytd_partial;
                    return (
                      <td
                        key={p.field}
                        style={td}
                        title={
                          partial ? `数据起点 ${a.ytd_from ?? ""}，年初至今为部分区间` : undefined
                        }
                      >
                        {isFiniteNumber(v) ? (
                          <HeatCell value={v} scale={scales[p.field]} />
                        ) : (
                          <span style={{ fontFamily: fonts.mono, color: colors.text5 }}>--</span>
                        )}
                        {partial && <span style={{ color: colors.text5 }}> †</span>}
                      </td>
                    );
                  })}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
