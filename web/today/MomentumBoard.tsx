import { Fragment } from "react";

import { formatSignedPercent, signColor } from "../foundation/format";
import type { ScreenRow } from "../foundation/records";
import { colors, fonts } from "../foundation/theme";
import { DeepDiveButton, ScreenerTable, SeparatorRow, tdStyle } from "./ScreenerTable";
import { formatMomentumPrice, screenNumber, shortBoardStart, type ScreenerSize } from "./screeners";

const head = [
  { label: "#", align: "left" },
  { label: "品种", align: "left" },
  { label: "最新价", align: "right" },
  { label: "15 日动量", align: "right" },
  { label: "20 日线偏离", align: "right" },
  { label: "", align: "right" },
] as const;

export interface MomentumBoardProps {
  rows: readonly ScreenRow[];
  onDeepDive: (row: ScreenRow) => void;
  size?: ScreenerSize;
  maxHeight?: number | string;
  maxWidth?: number;
}

export function MomentumBoard({ rows, onDeepDive, size, maxHeight, maxWidth }: MomentumBoardProps) {
  const shortStart = shortBoardStart(rows);
  return (
    <ScreenerTable
      head={head}
      minWidth={520}
      size={size}
      maxHeight={maxHeight}
      maxWidth={maxWidth}
      widths={size === "md" ? [52, "auto", 110, 120, 132, 76] : undefined}
    >
      {rows.map((row, i) => {
        const dev20 = screenNumber(row.dev20);
        const rank = screenNumber(row.rank);
        return (
          <Fragment key={`${row.symbol}|${i}`}>
            {i === shortStart && <SeparatorRow span={head.length} text="── 空头榜 ──" />}
            <tr data-testid="screener.row">
              <td style={{ ...tdStyle(), color: colors.text5 }}>{rank ?? "—"}</td>
              <td style={tdStyle()}>
                <span style={{ color: colors.text1 }}>{row.name}</span>{" "}
                <span style={{ fontFamily: fonts.mono, fontSize: "0.85em", color: colors.text5 }}>
                  {row.symbol}
                </span>
              </td>
              <td style={tdStyle("right")}>{formatMomentumPrice(row.price)}</td>
              <td
                style={{ ...tdStyle("right"), color: signColor(row.metric_pct), fontWeight: 600 }}
              >
                {formatSignedPercent(row.metric_pct)}
              </td>
              <td
                style={{
                  ...tdStyle("right"),
                  color: dev20 === undefined ? colors.text5 : signColor(dev20),
                }}
              >
                {dev20 === undefined ? "—" : formatSignedPercent(dev20)}
              </td>
              <td style={tdStyle("right")}>
                <DeepDiveButton row={row} onDeepDive={onDeepDive} />
              </td>
            </tr>
          </Fragment>
        );
      })}
    </ScreenerTable>
  );
}
