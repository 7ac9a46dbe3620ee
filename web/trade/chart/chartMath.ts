export const maPalette = [
  "#E6C07B",
  "#61AFEF",
  "#C678DD",
  "#98C379",
  "#E06C75",
  "#56B6C2",
] as const;
export const refMaPalette = { hour: "#9AA4B2", day: "#E8C15A" } as const;
export const vmaPalette = ["#E6C07B", "#8B949E"] as const;
export const macdColors = {
  dif: "#E6EDF3",
  dea: "#E6C07B",
  zero: "rgba(255,255,255,0.3)",
} as const;

export const maColor = (i: number) => maPalette[i % maPalette.length]!;
export const vmaColor = (i: number) => vmaPalette[i % vmaPalette.length]!;

/** Decimals for a price tick: 0.2 gives 1, 0.001 gives 3, 5 and 0.5 give 0; no tick gives 2. */
export function pricePrecision(tick: number | null | undefined): number {
  if (tick == null || !Number.isFinite(tick) || tick <= 0) return 2;
  return Math.min(6, Math.max(0, Math.round(-Math.log10(tick))));
}

/** Daily reference averages ("1d:wma20") stand out from the hourly ones. */
export function refMaColor(label: string): string {
  return /^1d(?![A-Za-z0-9_])/.test(label) ? refMaPalette.day : refMaPalette.hour;
}

/** Collapses runs of equal values, keeping the last point so a flat line keeps its end. */
export function dedupeSteps<P extends { value: number }>(points: readonly P[]): readonly P[] {
  if (points.length < 2) return points;
  const kept: P[] = [points[0]!];
  let last = points[0]!.value;
  for (let i = 1; i < points.length - 1; i++) {
    const p = points[i]!;
    if (p.value !== last) {
      kept.push(p);
      last = p.value;
    }
  }
  kept.push(points[points.length - 1]!);
  return kept;
}

export function withAlpha(hex: string, alpha: number): string {
  const n = Number.parseInt(hex.slice(1, 7), 16);
  return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${alpha})`;
}
