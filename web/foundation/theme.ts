export const colors = {
  canvas: "#08090D",
  surface: "#0B0D13",
  card: "#14161D",
  block: "#1A1D28",
  hover: "#20232F",
  text1: "#E9ECF3",
  text2: "#C6CEDB",
  text3: "#9AA3B6",
  text4: "#666F82",
  text5: "#5A6377",
  primary: "#4C7DFF",
  primarySoft: "#7FA3FF",
  purple: "#B79BFF",
  cyan: "#35D6C8",
  // Up is red and down is green, as on the exchanges the workbench follows.
  up: "#F5475C",
  down: "#22C55E",
  warn: "#F5A524",
  ok: "#26D9A4",
  line: "rgba(255,255,255,0.06)",
  lineStrong: "rgba(255,255,255,0.12)",
} as const;

export const chartColors = {
  bg: "#0E1116",
  grid: "#15191F",
  axis: "#8B949E",
  /** Opacity of volume bars. */
  volAlpha: 0.5,
} as const;

/** Corner radii in pixels. */
export const radii = {
  card: 12,
  cardLg: 14,
  chip: 10,
  btn: 9,
  tag: 7,
} as const;

export const fonts = {
  mono: '"JetBrains Mono", "Cascadia Code", Consolas, monospace, Symbola',
} as const;

export const sidebarWidth = 196;
export const topbarHeight = 60;
/** Width of a right-hand rail beside a page's main column. */
export const railWidth = 320;

export type Tone = "default" | "primary" | "up" | "down" | "warn" | "ok" | "purple" | "cyan";

const toneBackgrounds: Record<Tone, string> = {
  default: colors.block,
  primary: "rgba(76,125,255,0.16)",
  up: "rgba(245,71,92,0.16)",
  down: "rgba(34,197,94,0.16)",
  warn: "rgba(245,165,36,0.16)",
  ok: "rgba(38,217,164,0.16)",
  purple: "rgba(183,155,255,0.16)",
  cyan: "rgba(53,214,200,0.16)",
};

const toneColors: Record<Tone, string> = {
  default: colors.text3,
  primary: colors.primarySoft,
  up: colors.up,
  down: colors.down,
  warn: colors.warn,
  ok: colors.ok,
  purple: colors.purple,
  cyan: colors.cyan,
};

export const toneBackground = (tone: Tone): string => toneBackgrounds[tone];
export const toneColor = (tone: Tone): string => toneColors[tone];
