import { createDrawingPrimitive, type DrawingPrimitive, type Projection } from "./drawingPrimitive";
import { signalBoxAlphas, signalBoxColors } from "./markerStyle";

export interface SignalBox {
  high: number;
  low: number;
  fromTs: number;
  toTs: number;
}

export interface SignalBoxesData {
  boxes: readonly SignalBox[];
  symbol: string;
  toAxis: (ts: number) => number;
}

interface BoxShape {
  left: number;
  top: number;
  width: number;
  height: number;
  alpha: number;
}

export function layoutSignalBoxes(data: SignalBoxesData, p: Projection): BoxShape[] {
  const m = data.boxes.length;
  const shapes: BoxShape[] = [];
  data.boxes.forEach((b, k) => {
    const x1 = p.x(data.toAxis(b.fromTs));
    const x2 = p.x(data.toAxis(b.toTs));
    const y1 = p.y(b.high);
    const y2 = p.y(b.low);
    if (x1 === null || x2 === null || y1 === null || y2 === null) return;
    shapes.push({
      left: Math.min(x1, x2),
      top: Math.min(y1, y2),
      width: Math.max(Math.abs(x2 - x1), 2),
      height: Math.max(Math.abs(y2 - y1), 1.5),
      // The newest box is opaque; older ones fade.
      alpha: signalBoxAlphas[Math.min(m - 1 - k, 2)]!,
    });
  });
  return shapes;
}

export function paintSignalBoxes(shapes: BoxShape[], ctx: CanvasRenderingContext2D): void {
  ctx.lineWidth = 1;
  ctx.setLineDash([4, 3]);
  for (const s of shapes) {
    ctx.globalAlpha = s.alpha;
    ctx.fillStyle = signalBoxColors.fill;
    ctx.fillRect(s.left, s.top, s.width, s.height);
    ctx.strokeStyle = signalBoxColors.outline;
    ctx.strokeRect(s.left + 0.5, s.top + 0.5, Math.max(1, s.width - 1), Math.max(1, s.height - 1));
  }
}

export function createSignalBoxes(): DrawingPrimitive<SignalBoxesData> {
  return createDrawingPrimitive(
    { boxes: [], symbol: "", toAxis: (ts: number) => ts },
    layoutSignalBoxes,
    paintSignalBoxes,
  );
}
