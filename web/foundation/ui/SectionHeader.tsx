import type { ReactNode } from "react";

import { colors } from "../theme";

export interface SectionHeaderProps {
  title: ReactNode;
  extra?: ReactNode;
  icon?: ReactNode;
}

export function SectionHeader({ title, extra, icon }: SectionHeaderProps) {
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        justifyContent: "space-between",
        gap: 12,
        marginBottom: 12,
      }}
    >
      <div
        style={{
          display: "flex",
          alignItems: "center",
          gap: 8,
          minWidth: 0,
          fontSize: 14,
          fontWeight: 600,
          color: colors.text1,
        }}
      >
        {icon}
        {title}
      </div>
      {extra}
    </div>
  );
}
