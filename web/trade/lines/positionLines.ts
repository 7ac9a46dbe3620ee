import { closeFractionLabel } from "../../foundation/format";
import type { Position } from "../../foundation/records";
import { colors } from "../../foundation/theme";

export type PositionLineKind = "entry" | "stop" | "target";

export interface PositionLine {
  /** The position's symbol; target lines add "#t" and the target's index. */
  id: string;
  kind: PositionLineKind;
  price: number;
  label: string;
  armed?: boolean;
  ratio?: number;
}

export interface TargetLine {
  price: number;
  ratio?: number;
  armed?: boolean;
}

export const targetsOf = (p: Position): TargetLine[] =>
  Array.isArray(p.targets) ? (p.targets as TargetLine[]) : [];

const isOptionOn = (p: Position, symbol: string) =>
  p.instrument === "option" && p.underlying === symbol;

export function buildPositionLines(
  positions: readonly Position[] | undefined,
  symbol: string,
): PositionLine[] {
  const lines: PositionLine[] = [];
  for (const p of positions ?? []) {
    if (!isOptionOn(p, symbol)) continue;
    const entry = p.entry_underlying;
    if (typeof entry === "number" && entry > 0) {
      lines.push({ id: p.symbol, kind: "entry", price: entry, label: `成交 ${p.symbol}` });
    }
    if (typeof p.stop === "number") {
      lines.push({ id: p.symbol, kind: "stop", price: p.stop, label: `止损 ${p.symbol}` });
    }
    targetsOf(p).forEach((t, k) => {
      lines.push({
        id: `${p.symbol}#t${k}`,
        kind: "target",
        price: t.price,
        label: `止盈 ${closeFractionLabel(t.ratio)} ${p.symbol}`,
        armed: t.armed,
        ratio: t.ratio,
      });
    });
  }
  return lines;
}

export const lineKey = (line: Pick<PositionLine, "id" | "kind">) => `${line.id}:${line.kind}`;

export function roundToTick(price: number, tick: number | null | undefined): number {
  const step = tick && tick > 0 ? tick : 1;
  const rounded = Math.round(price / step) * step;
  // Keep the tick's decimals so 0.1 steps do not print as 578.3000000000001.
  const decimals = Math.max(0, -Math.floor(Math.log10(step)) + 1);
  return Number(rounded.toFixed(Math.min(decimals, 10)));
}

export const hitDistance = 7;

/** The line nearest the pointer within 7 px; of equally near lines the later one wins. */
export function nearestLine(
  lines: readonly PositionLine[],
  yOf: (price: number) => number | null,
  pointerY: number,
): PositionLine | undefined {
  let best: PositionLine | undefined;
  let bestDistance = Infinity;
  for (const line of lines) {
    const y = yOf(line.price);
    if (y === null) continue;
    const d = Math.abs(y - pointerY);
    if (d <= hitDistance && d <= bestDistance) {
      best = line;
      bestDistance = d;
    }
  }
  return best;
}

export interface LineLook {
  color: string;
  lineWidth: 1 | 2;
  /** 0 solid, 2 dashed, 4 sparse dots (the chart's line styles). */
  lineStyle: 0 | 2 | 4;
  title: string;
}

export function lineLook(line: PositionLine): LineLook {
  if (line.kind === "entry") {
    return { color: colors.text4, lineWidth: 1, lineStyle: 2, title: line.label };
  }
  const waiting = line.armed === false;
  return {
    color: line.kind === "stop" ? colors.up : colors.ok,
    lineWidth: 2,
    lineStyle: waiting ? 4 : 0,
    title: waiting ? `${line.label} · 待回踩` : line.label,
  };
}

export const drawableLine = (line: PositionLine) => Number.isFinite(line.price) && line.price > 0;

export interface DrawnLine {
  /** The first of the lines drawn here; its look and title are drawn. */
  line: PositionLine;
  look: LineLook;
  /** Every line at this price with this look, the first included. */
  members: PositionLine[];
}

/**
 * The drawable lines, those that coincide (one price, one stroke) drawn once: a level shared by
 * thousands of positions would otherwise cost the chart a line and two labels each on every paint.
 */
export function drawnLines(lines: readonly PositionLine[]): DrawnLine[] {
  const byPlace = new Map<string, DrawnLine>();
  for (const line of lines) {
    if (!drawableLine(line)) continue;
    const look = lineLook(line);
    const place = `${line.price}|${look.color}|${look.lineWidth}|${look.lineStyle}`;
    const held = byPlace.get(place);
    if (held) held.members.push(line);
    else byPlace.set(place, { line, look, members: [line] });
  }
  return [...byPlace.values()];
}

export function menuPlacement(
  lineY: number,
  elementHeight: number | undefined,
  elementWidth: number,
) {
  const top = lineY < 70 ? lineY + 14 : lineY - 16;
  const maxTop = (elementHeight || 400) - 48;
  return {
    top: Math.min(Math.max(top, 6), maxTop),
    left: elementWidth / 2 - 172,
  };
}
