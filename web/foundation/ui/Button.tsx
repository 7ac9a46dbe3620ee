import type { CSSProperties, MouseEvent, ReactNode } from "react";

import { colors, radii, toneBackground, toneColor, type Tone } from "../theme";

export interface ButtonProps {
  children: ReactNode;
  tone?: Tone;
  onClick?: (event: MouseEvent<HTMLButtonElement>) => void;
  disabled?: boolean;
  style?: CSSProperties;
  title?: string;
}

function toneLook(tone: Tone): CSSProperties {
  switch (tone) {
    case "primary":
      return { background: colors.primary, color: "#fff", borderColor: "transparent" };
    case "default":
      return { background: colors.block, color: colors.text3, borderColor: colors.line };
    default:
      return {
        background: toneBackground(tone),
        color: toneColor(tone),
        borderColor: "transparent",
      };
  }
}

export function Button({
  children,
  tone = "default",
  onClick,
  disabled,
  style,
  title,
}: ButtonProps) {
  return (
    <button
      type="button"
      title={title}
      disabled={disabled}
      onClick={onClick}
      style={{
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        gap: 6,
        height: 32,
        padding: "0 14px",
        borderRadius: radii.btn,
        borderWidth: 1,
        borderStyle: "solid",
        fontSize: 13,
        fontWeight: 500,
        whiteSpace: "nowrap",
        ...toneLook(tone),
        ...(disabled && { opacity: 0.45, cursor: "not-allowed" }),
        ...style,
      }}
    >
      {children}
    </button>
  );
}
