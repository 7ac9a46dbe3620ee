import { toneColor, type Tone } from "../theme";

export interface StatusDotProps {
  tone?: Tone;
  live?: boolean;
}

export function StatusDot({ tone = "default", live = false }: StatusDotProps) {
  return (
    <span
      className={live ? "dot-live" : undefined}
      style={{
        display: "inline-block",
        flexShrink: 0,
        width: 7,
        height: 7,
        borderRadius: "50%",
        background: toneColor(tone),
      }}
    />
  );
}
