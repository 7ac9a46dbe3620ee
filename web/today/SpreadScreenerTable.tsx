import { Fragment } from "react";

import type { ScreenRow } from "../foundation/records";
import { colors } from "../foundation/theme";
import { DeepDiveButton, ScreenerTable, SeparatorRow, tdStyle } from "./ScreenerTable";
import { screenText, spreadSeparators, type ScreenerSize } from "./screeners";

const head = [
  { label: "价差指标", align: "left" },
  { label: "公式", align: "left" },
  { label: "当前值", align: "right" },
  { label: "正常区间 / 参考", align: "left" },
  { label: "状态", align: "left" },
  { label: "", align: "right" },
] as const;

const badges: Readonly<Record<string, { text: string; background: string; color: string }>> = {
  watch: { text: "⚠ 关注", background: "rgba(245,158,11,0.16)", color: "#F59E0B" },
  normal: { text: "正常", background: "rgba(34,197,94,0.14)", color: colors.down },
};
const otherBadge = { text: "参考", background: "rgba(148,163,184,0.14)", color: colors.text4 };

export function SpreadStatusBadge({ status }: { status: string }) {
  const look = (Object.hasOwn(badges, status) && badges[status]) || otherBadge;
  return (
    <span
      style={{
        padding: "1px 6px",
        borderRadius: 5,
        fontSize: 10.5,
        background: look.background,
        color: look.color,
      }}
    >
      {look.text}
    </span>
  );
}

export interface SpreadScreenerTableProps {
  rows: readonly ScreenRow[];
  onDeepDive: (row: ScreenRow) => void;
  size?: ScreenerSize;
  maxHeight?: number | string;
}

export function SpreadScreenerTable({
  rows,
  onDeepDive,
  size,
  maxHeight = 900,
}: SpreadScreenerTableProps) {
  const separators = spreadSeparators(rows);
  return (
    <ScreenerTable
      head={head}
      minWidth={620}
      size={size}
      maxHeight={maxHeight}
      widths={size === "md" ? [170, "auto", 110, 220, 84, 64] : undefined}
    >
      {rows.map((row, i) => {
        const sector = separators[i];
        const formula = screenText(row.formula);
        const note = screenText(row.note);
        return (
          <Fragment key={`${row.symbol}|${i}`}>
            {sector && <SeparatorRow span={head.length} text={`── ${sector} ──`} />}
            <tr data-testid="screener.row">
              <td style={{ ...tdStyle(), color: colors.text1, fontWeight: 500 }}>{row.symbol}</td>
              <td style={{ ...tdStyle(), color: colors.text4, fontSize: "0.9em" }}>
                {formula || row.name}
              </td>
              <td style={{ ...tdStyle("right"), fontWeight: 600 }}>{row.metric}</td>
              <td style={{ ...tdStyle(), color: colors.text4, fontSize: "0.9em" }}>
                {note || "—"}
              </td>
              <td style={tdStyle()}>
                <SpreadStatusBadge status={screenText(row.status)} />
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
