import type { ReactNode } from "react";

import { colors } from "../theme";

export interface BannerBarProps {
  tone?: "warn" | "neutral";
  children: ReactNode;
  testId?: string;
}

/** A full-width strip above the page, for conditions that concern every page. */
export function BannerBar({ tone = "neutral", children, testId }: BannerBarProps) {
  const warn = tone === "warn";
  return (
    <div
      role="status"
      data-testid={testId}
      style={{
        display: "flex",
        alignItems: "center",
        flexWrap: "wrap",
        gap: "4px 10px",
        padding: "7px 20px",
        fontSize: 12,
        flexShrink: 0,
        background: warn ? "rgba(245,165,36,0.10)" : colors.surface,
        borderBottom: `1px solid ${warn ? "rgba(245,165,36,0.28)" : colors.line}`,
        color: colors.text2,
      }}
    >
      {children}
    </div>
  );
}
