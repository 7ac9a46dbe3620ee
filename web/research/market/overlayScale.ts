import { printable } from "../../foundation/format";
import { axisWidthFor } from "./axisWidth";
import { linePath } from "./linePath";
import { isFiniteNumber } from "./marketFormat";

/** Geometry of a chart of rebased lines over one shared price axis on the right. */
export interface OverlayScale {
  axisMin: number;
  axisMax: number;
  x: (i: number) => number;
  y: (v: number) => number;
  grid: number[];
  right: number;
  digits: number;
}

export const plotLeft = 8;

/** A grid line's label; "--" where the range is too large to write as a figure. */
export const gridLabel = (v: number, digits: number): string =>
  printable(v) ? v.toFixed(digits) : "--";
const topPad = 12;

/**
 * `points` is how many positions the lines span; the value range comes from `values`.
 * A single point sits at the left edge. The axis is `axisWidth` wide, or wider when its labels
 * (with `digits` decimals) need it.
 */
export function overlayScale(
  values: readonly (number | null | undefined)[],
  points: number,
  width: number,
  height: number,
  axisWidth: number,
  digits = 0,
): OverlayScale {
  const finite = values.filter(isFiniteNumber);
  const min = finite.length ? Math.min(...finite) : 0;
  const max = finite.length ? Math.max(...finite) : 0;
  const pad = (max - min) * 0.06 || 1;
  const axisMin = min - pad;
  const axisMax = max + pad;
  const grid = [0, 0.25, 0.5, 0.75, 1].map((f) => axisMin + f * (axisMax - axisMin));
  const axis = axisWidthFor(
    grid.map((v) => gridLabel(v, digits)),
    axisWidth,
  );
  const plotWidth = Math.max(10, width - axis - plotLeft);
  const plotHeight = height - 34;
  return {
    axisMin,
    axisMax,
    x: (i) => plotLeft + (points > 1 ? i / (points - 1) : 0) * plotWidth,
    y: (v) => topPad + (1 - (v - axisMin) / (max - min + 2 * pad)) * plotHeight,
    grid,
    right: width - axis,
    digits,
  };
}

/** A line through the values, broken where one is missing. */
export const overlayPath = (
  values: readonly (number | null | undefined)[],
  scale: OverlayScale,
): string => linePath(values, scale.x, scale.y);
