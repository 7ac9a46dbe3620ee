import type { ApiFailure } from "../connection";

/** The failing paths as the banner lists them: three at most, then how many there are. */
export function failingPathsText(errors: readonly ApiFailure[]): string {
  const shown = errors
    .slice(0, 3)
    .map((e) => e.path)
    .join("、");
  return errors.length > 3 ? `${shown} 等 ${errors.length} 项` : shown;
}

/** When the oldest of the failures began, ms since the epoch. */
export function earliestFailure(errors: readonly ApiFailure[]): number {
  return Math.min(...errors.map((e) => e.since));
}

/** What the banner says first: sample data is named only while some is on screen. */
export function bannerHeadline(showingSample: boolean): string {
  return showingSample ? "后端未连接 · 当前显示的是本地样本数据" : "后端未连接";
}
