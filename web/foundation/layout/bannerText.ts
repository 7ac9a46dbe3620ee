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
