import type { CSSProperties, ReactNode } from "react";

import { radii, toneBackground, toneColor, type Tone } from "../theme";

export interface TagProps {
  children: ReactNode;
  tone?: Tone;
  size?: "md" | "sm";
  style?: CSSProperties;
  title?: string;
}

export function Tag({ children, tone = "default", size = "md", style, title }: TagProps) {
  const small = size === "sm";
  return (
    <span
      title={title}
      style={{
        display: "inline-flex",
        alignItems: "center",
        height: small ? 18 : 20,
        padding: small ? "0 6px" : "0 7px",
        borderRadius: radii.tag,
        fontSize: small ? 10 : 11,
        fontWeight: 600,
        whiteSpace: "nowrap",
        background: toneBackground(tone),
        color: toneColor(tone),
        ...style,
      }}
    >
      {children}
    </span>
  );
}
