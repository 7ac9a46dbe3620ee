import { colors } from "../../foundation/theme";

export const markerInk = "#0B0D13";
export const markerFontStack = 'ui-monospace, "SF Mono", Menlo, Consolas, monospace';
export const markerFont = `10px ${markerFontStack}`;
export const signalBoxAlphas = [1, 0.6, 0.38] as const;

export type DirectionKey = "long" | "short" | "neutral";

export const directionColors: Readonly<Record<DirectionKey, string>> = {
  long: colors.up,
  short: colors.down,
  neutral: colors.text3,
};

export const directionKey = (d: string | null | undefined): DirectionKey =>
  d === "long" || d === "short" ? d : "neutral";

const fillColors: Readonly<Record<string, string>> = {
  entry: colors.primary,
  stop: colors.down,
  target: colors.up,
  horizon: colors.text3,
  forced: colors.warn,
};

export const fillKindColor = (kind: string): string => fillColors[kind] ?? colors.text3;

export const fillKindLabels: Readonly<Record<string, string>> = {
  entry: "开仓",
  stop: "止损",
  target: "止盈",
  horizon: "到期",
  forced: "强平",
};

export const signalBoxColors = {
  fill: "rgba(163,175,192,0.10)",
  outline: "rgba(163,175,192,0.75)",
} as const;

export const dayBreakColors = {
  line: "rgba(255,255,255,0.2)",
  label: "rgba(102,111,130,0.95)",
} as const;
