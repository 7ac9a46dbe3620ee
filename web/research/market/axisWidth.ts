/** Advance of one character of the 9.5 px monospaced axis labels, rounded up. */
const charWidth = 6;
/** Space before the label and after it. */
const gaps = 12;

/** Width of a price axis on the right: its usual width, or more when a label would overflow. */
export const axisWidthFor = (labels: readonly string[], least: number): number =>
  Math.max(least, Math.max(0, ...labels.map((l) => l.length)) * charWidth + gaps);
