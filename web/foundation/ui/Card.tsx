import type { CSSProperties, MouseEvent, ReactNode } from "react";

import { colors, radii } from "../theme";

export interface CardProps {
  children: ReactNode;
  pad?: number;
  style?: CSSProperties;
  onClick?: (event: MouseEvent<HTMLDivElement>) => void;
}

export function Card({ children, pad = 16, style, onClick }: CardProps) {
  return (
    <div
      onClick={onClick}
      style={{
        background: colors.card,
        border: `1px solid ${colors.line}`,
        borderRadius: radii.cardLg,
        padding: pad,
        ...(onClick && { cursor: "pointer" }),
        ...style,
      }}
    >
      {children}
    </div>
  );
}
