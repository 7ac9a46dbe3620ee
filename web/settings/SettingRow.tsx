import type { ReactNode } from "react";

import { colors } from "../foundation/theme";

export interface SettingRowProps {
  title: string;
  desc?: ReactNode;
  /** The id of the control the title labels, so that a click on the title works it. */
  htmlFor?: string;
  children: ReactNode;
}

export function SettingRow({ title, desc, htmlFor, children }: SettingRowProps) {
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        justifyContent: "space-between",
        gap: 16,
        padding: "10px 0",
        borderTop: `1px solid ${colors.line}`,
      }}
    >
      <div style={{ minWidth: 0 }}>
        {htmlFor ? (
          <label
            htmlFor={htmlFor}
            style={{
              display: "block",
              fontSize: 12.5,
              fontWeight: 600,
              color: colors.text1,
              cursor: "pointer",
            }}
          >
            {title}
          </label>
        ) : (
          <div style={{ fontSize: 12.5, fontWeight: 600, color: colors.text1 }}>{title}</div>
        )}
        {desc && <div style={{ marginTop: 3, fontSize: 11, color: colors.text4 }}>{desc}</div>}
      </div>
      <div style={{ display: "flex", alignItems: "center", gap: 6, flexShrink: 0 }}>{children}</div>
    </div>
  );
}
