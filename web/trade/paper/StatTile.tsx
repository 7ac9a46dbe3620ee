import type { ReactNode } from "react";

import { colors } from "../../foundation/theme";

export interface StatTileProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  /** A colour; the main text colour when absent. */
  tone?: string | null;
}

export function StatTile({ label, value, sub, tone }: StatTileProps) {
  return (
    <div style={{ minWidth: 0 }}>
      <div style={{ fontSize: 11, color: colors.text4 }}>{label}</div>
      <div
        className="tnum"
        style={{ fontSize: 19, fontWeight: 600, color: tone ?? colors.text1, marginTop: 4 }}
      >
        {value}
      </div>
      {sub !== undefined && sub !== "" && (
        <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 3 }}>{sub}</div>
      )}
    </div>
  );
}
