import type { ReactNode } from "react";

import { colors } from "../../foundation/theme";
import { ellipsis } from "./marketUi";

/** A bar from the middle of its track: right and red for a gain, left and green for a loss. */
export function RankBar({ value, scale }: { value: number; scale: number }) {
  const up = value >= 0;
  const share = (Math.abs(value) / scale) * 50;
  return (
    <div style={{ position: "relative", height: 9, borderRadius: 5, background: colors.block }}>
      <div
        data-testid="market.rankBar"
        style={{
          position: "absolute",
          top: 0,
          bottom: 0,
          [up ? "left" : "right"]: "50%",
          width: `${share}%`,
          borderRadius: 5,
          background: up ? colors.up : colors.down,
          opacity: 0.85,
        }}
      />
    </div>
  );
}

/** One line of a ranking: the name (highlighted when current), its bar, then its own figures. */
export function RankRow({
  name,
  current,
  value,
  scale,
  lastWidth,
  children,
}: {
  name: string;
  current: boolean;
  value: number;
  scale: number;
  /** Width of the last figure's column, in pixels. */
  lastWidth: number;
  children: ReactNode;
}) {
  return (
    <div
      style={{
        display: "grid",
        gridTemplateColumns: `110px 1fr 86px ${lastWidth}px`,
        alignItems: "center",
        gap: 10,
        height: 28,
        fontSize: 12,
      }}
    >
      <span
        title={name}
        style={{
          ...ellipsis,
          color: current ? colors.primarySoft : colors.text2,
          fontWeight: current ? 600 : 400,
        }}
      >
        {name}
      </span>
      <RankBar value={value} scale={scale} />
      {children}
    </div>
  );
}
