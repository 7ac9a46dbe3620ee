import {
  createDrawingPrimitive,
  type DrawingPrimitive,
  type PaneSize,
  type Projection,
} from "./drawingPrimitive";
import { dayBreakColors, markerFontStack } from "./markerStyle";
import type { DayBreak } from "./timeAxis";

export interface DayBreaksData {
  breaks: readonly DayBreak[];
}

interface BreakShape {
  x: number;
  label: string;
}

export function layoutDayBreaks(data: DayBreaksData, p: Projection): BreakShape[] {
  const shapes: BreakShape[] = [];
  for (const b of data.breaks) {
    const x = p.x(b.axisT);
    if (x === null || x < 2 || (p.width !== undefined && x > p.width - 2)) continue;
    shapes.push({ x, label: b.label });
  }
  return shapes;
}

export function paintDayBreaks(
  shapes: BreakShape[],
  ctx: CanvasRenderingContext2D,
  size: PaneSize,
): void {
  ctx.font = `9.5px ${markerFontStack}`;
  ctx.textBaseline = "top";
  ctx.lineWidth = 1;
  ctx.setLineDash([2, 4]);
  for (const s of shapes) {
    if (s.x > size.width - 2) continue;
    ctx.strokeStyle = dayBreakColors.line;
    ctx.beginPath();
    ctx.moveTo(s.x + 0.5, 0);
    ctx.lineTo(s.x + 0.5, size.height);
    ctx.stroke();
    ctx.fillStyle = dayBreakColors.label;
    ctx.fillText(s.label, s.x + 4, Math.max(0, size.height - 15));
  }
}

export function createDayBreaks(): DrawingPrimitive<DayBreaksData> {
  return createDrawingPrimitive({ breaks: [] }, layoutDayBreaks, paintDayBreaks);
}
