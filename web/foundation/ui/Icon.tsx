import type { ReactNode } from "react";

export interface IconProps {
  size?: number;
  color?: string;
  strokeWidth?: number;
  children?: ReactNode;
}

/** A 24×24 stroked drawing frame; the drawings themselves are its children. */
export function Icon({
  size = 18,
  color = "currentColor",
  strokeWidth = 1.6,
  children,
}: IconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color}
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      style={{ flexShrink: 0 }}
    >
      {children}
    </svg>
  );
}
