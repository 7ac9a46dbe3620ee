import { isFiniteNumber } from "./marketFormat";

/**
 * SVG path data through the values, each at its own position: a missing value (null or not a
 * finite number) is left out and the line breaks there instead of joining its neighbours or
 * dropping to 0.
 */
export function linePath(
  values: readonly (number | null | undefined)[],
  x: (i: number) => number,
  y: (v: number) => number,
): string {
  const parts: string[] = [];
  let drawing = false;
  values.forEach((v, i) => {
    if (!isFiniteNumber(v)) {
      drawing = false;
      return;
    }
    parts.push(`${drawing ? "L" : "M"}${x(i).toFixed(1)},${y(v).toFixed(1)}`);
    drawing = true;
  });
  return parts.join(" ");
}
