import { colors } from "../../foundation/theme";

/** A bar from the middle of its track: right and red for a gain, left and green for a loss. */
export function RankBar({ value, scale }: { value: number; scale: number }) {
  const up = value >= 0;
  const share = (Math.abs(value) / scale) * 50;
  return (
    <div style={{ position: "relative", height: 9, borderRadius: 5, background: colors.block }}>
      <div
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
