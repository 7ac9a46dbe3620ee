import type { ReactNode } from "react";

import { colors } from "../foundation/theme";

export interface InfoRowProps {
  label: string;
  value: ReactNode;
  /** Colour of the value; the main text colour when absent. */
  tone?: string;
}

export function InfoRow({ label, value, tone }: InfoRowProps) {
  return (
    <div style={{ display: "flex", alignItems: "baseline", gap: 10, padding: "5px 0" }}>
      <div style={{ width: 110, flexShrink: 0, fontSize: 12, color: colors.text4 }}>{label}</div>
      <div style={{ flex: 1, minWidth: 0, fontSize: 12.5, color: tone ?? colors.text1 }}>
        {value}
      </div>
    </div>
  );
}
