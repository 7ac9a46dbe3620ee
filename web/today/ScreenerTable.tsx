import type { CSSProperties, ReactNode } from "react";

import type { ScreenRow } from "../foundation/records";
import { colors } from "../foundation/theme";
import { screenerTableSizes, type ScreenerSize } from "./screeners";

export interface ScreenerColumn {
  label: string;
  align: "left" | "right";
}

export interface ScreenerTableProps {
  head: readonly ScreenerColumn[];
  minWidth: number;
  maxHeight?: number | string;
  maxWidth?: number;
  widths?: readonly (number | "auto")[];
  size?: ScreenerSize;
  children: ReactNode;
}

export const thStyle = (align: "left" | "right"): CSSProperties => ({
  position: "sticky",
  top: 0,
  zIndex: 1,
  background: colors.card,
  color: colors.text5,
  fontWeight: 500,
  whiteSpace: "nowrap",
  textAlign: align,
  fontSize: "var(--zq-th-fs, 10.5px)",
  padding: "var(--zq-th-pad, 6px 8px)",
  borderBottom: `1px solid ${colors.line}`,
});

export const tdStyle = (align: "left" | "right" = "left"): CSSProperties => ({
  color: colors.text2,
  whiteSpace: "nowrap",
  textAlign: align,
  fontSize: "var(--zq-td-fs, 11.5px)",
  padding: "var(--zq-td-pad, 7px 8px)",
  borderBottom: `1px solid ${colors.line}`,
});

/** A row spanning the table that opens a section ("── 空头榜 ──"). */
export function SeparatorRow({ span, text }: { span: number; text: string }) {
  return (
    <tr data-testid="screener.separator">
      <td
        colSpan={span}
        style={{ ...tdStyle(), textAlign: "center", color: colors.text5, fontSize: 10.5 }}
      >
        {text}
      </td>
    </tr>
  );
}

export function ScreenerTable({
  head,
  minWidth,
  maxHeight = 430,
  maxWidth,
  widths,
  size = "sm",
  children,
}: ScreenerTableProps) {
  const s = screenerTableSizes[size];
  const vars = {
    "--zq-th-fs": s.th,
    "--zq-td-fs": s.td,
    "--zq-th-pad": s.thPad,
    "--zq-td-pad": s.tdPad,
  } as CSSProperties;
  return (
    <div
      style={{
        ...vars,
        maxHeight,
        maxWidth,
        margin: maxWidth ? "0 auto" : undefined,
        overflow: "auto",
      }}
    >
      <table
        className="zq-rows"
        style={{
          width: "100%",
          minWidth,
          borderCollapse: "collapse",
          tableLayout: widths ? "fixed" : "auto",
        }}
      >
        {widths && (
          <colgroup>
            {widths.map((w, i) => (
              <col key={i} style={{ width: w === "auto" ? undefined : w }} />
            ))}
          </colgroup>
        )}
        <thead>
          <tr>
            {head.map((c, i) => (
              <th key={i} style={thStyle(c.align)}>
                {c.label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{children}</tbody>
      </table>
    </div>
  );
}

export function DeepDiveButton({
  row,
  onDeepDive,
}: {
  row: ScreenRow;
  onDeepDive: (row: ScreenRow) => void;
}) {
  return (
    <button
      type="button"
      data-testid="screener.deepDive"
      onClick={() => onDeepDive(row)}
      style={{ color: colors.primarySoft, fontSize: 11.5, padding: "0 4px" }}
    >
      深聊
    </button>
  );
}
