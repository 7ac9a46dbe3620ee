import { formatNumber, printable } from "../../foundation/format";
import { withAlpha } from "./chartMath";
import {
  createDrawingPrimitive,
  roundedRectPath,
  type DrawingPrimitive,
  type PaneSize,
  type Projection,
} from "./drawingPrimitive";
import { placeLabel, type PlacedLabel, type Rect } from "./labelPlacement";
import type { FillMarker, SignalMarker, TradeSpan } from "../../foundation/replies";
import {
  directionColors,
  directionKey,
  fillKindColor,
  markerFont,
  markerFontStack,
  markerInk,
} from "./markerStyle";

export interface TradeMarkersData {
  groups: readonly SignalMarker[];
  fills: readonly FillMarker[];
  trades: readonly TradeSpan[];
  selected: string | null;
  symbol: string;
  toAxis: (ts: number) => number;
  compact?: boolean;
}

const defaults: TradeMarkersData = {
  groups: [],
  fills: [],
  trades: [],
  selected: null,
  symbol: "",
  toAxis: (ts) => ts,
};

interface TradeShape {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  bandTop: number;
  bandHeight: number;
  color: string;
}

interface FillShape {
  x: number;
  y: number;
  color: string;
  label: PlacedLabel | null;
}

interface GroupShape {
  x: number;
  y: number;
  color: string;
  text: string;
  font: string;
  /** Pill width when the group folds several signals; else a dot. */
  pillWidth: number | null;
  pillHeight: number;
  radius: number;
  ring: number | null;
}

export interface TradeMarkersScene {
  trades: TradeShape[];
  fills: FillShape[];
  groups: GroupShape[];
}

const labelOffsets = [20, 40, 60, -20, -40] as const;

function isVisible(x: number | null, width: number | undefined): x is number {
  return x !== null && x >= -2 && (width === undefined || x <= width + 2);
}

function fillLabel(
  fill: FillMarker,
  trade: TradeSpan | undefined,
  selected: string | null,
): string {
  const isEntry = fill.kind === "entry";
  const pnl = trade?.pnl_pct;
  const profit =
    // A profit too large to print as a figure is left out like a missing one: the price stands.
    !isEntry && printable(pnl) ? `${pnl >= 0 ? "+" : ""}${pnl.toFixed(2)}%` : null;
  const price = formatNumber(fill.price);
  if (selected !== null && fill.signal_key === selected) {
    return `${isEntry ? "开仓 " : "离场 "}${price}${profit ? ` ${profit}` : ""}`;
  }
  if (isEntry) return price;
  return profit ?? price;
}

export function layoutTradeMarkers(data: TradeMarkersData, p: Projection): TradeMarkersScene {
  const x = (ts: number) => p.x(data.toAxis(ts));
  const width = p.width;
  const trades: TradeShape[] = [];
  for (const t of data.trades) {
    if (!t.exit) continue;
    const x1 = x(t.entry.bucket_ts);
    const x2 = x(t.exit.bucket_ts);
    if (x1 === null || x2 === null || x2 <= x1) continue;
    if (!isVisible(x1, width) && !isVisible(x2, width)) continue;
    const y1 = p.y(t.entry.price);
    const y2 = p.y(t.exit.price);
    if (y1 === null || y2 === null) continue;
    const pnl = t.pnl_pct;
    const color =
      directionColors[typeof pnl !== "number" ? "neutral" : pnl >= 0 ? "long" : "short"];
    const span = Math.abs(y2 - y1);
    const bandHeight = Math.max(span, 12);
    trades.push({
      x1,
      y1,
      x2,
      y2,
      bandTop: Math.min(y1, y2) - (bandHeight - span) / 2,
      bandHeight,
      color,
    });
  }

  const s = data.compact ? 0.65 : 1;
  const occupied: Rect[] = [];
  const queued: { marker: SignalMarker; x: number; y: number }[] = [];
  for (const marker of data.groups) {
    const gx = x(marker.bucket_ts);
    if (!isVisible(gx, width)) continue;
    const gy = p.y(marker.trigger_price);
    if (gy === null) continue;
    const w = ((marker.count ?? 1) > 1 ? 44 : 20) * s;
    const h = 22 * s;
    occupied.push({ left: gx - w / 2, top: gy - h / 2, width: w, height: h });
    queued.push({ marker, x: gx, y: gy });
  }

  const fills: FillShape[] = [];
  for (const fill of data.fills) {
    const fx = x(fill.bucket_ts);
    if (!isVisible(fx, width)) continue;
    const fy = p.y(fill.price);
    if (fy === null) continue;
    const color = fillKindColor(fill.kind);
    const trade = data.trades.find((t) => t.signal_key === fill.signal_key);
    const text = fillLabel(fill, trade, data.selected);
    const textWidth = p.measure(text, markerFont);
    const sign = fill.kind === "entry" ? 1 : -1;
    let label: PlacedLabel | null = null;
    for (const offset of labelOffsets) {
      label = placeLabel(text, textWidth, { x: fx, y: fy }, offset * sign, color, width, occupied);
      if (label) break;
    }
    fills.push({ x: fx, y: fy, color, label });
  }

  const font = data.compact && s <= 0.7 ? `bold 8px ${markerFontStack}` : `bold ${markerFont}`;
  const groups: GroupShape[] = queued.map(({ marker, x: gx, y: gy }) => {
    const key = directionKey(marker.direction);
    const count = marker.count ?? 1;
    const letter = key === "long" ? "B" : key === "short" ? "S" : "";
    const text = count > 1 ? `${letter || "·"}×${count}` : letter;
    const selected =
      data.selected !== null &&
      (marker.dedup_key === data.selected ||
        (marker.members ?? []).some((m) => m.dedup_key === data.selected));
    return {
      x: gx,
      y: gy,
      color: directionColors[key],
      text,
      font,
      pillWidth: count > 1 ? p.measure(text, font) + 12 * s : null,
      pillHeight: 18 * s,
      radius: (key === "neutral" ? 5 : 9) * s,
      ring: selected ? 13 * s : null,
    };
  });

  return { trades, fills, groups };
}

function paintLabel(ctx: CanvasRenderingContext2D, label: PlacedLabel): void {
  const { box, color, leader } = label;
  if (leader) {
    ctx.strokeStyle = color.startsWith("#") ? withAlpha(color, 0.55) : color;
    ctx.lineWidth = 1;
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(leader.x1, leader.y1);
    ctx.lineTo(leader.x2, leader.y2);
    ctx.stroke();
  }
  roundedRectPath(ctx, box.left + 0.5, box.top + 0.5, box.width - 1, box.height - 1, 5);
  ctx.fillStyle = markerInk;
  ctx.fill();
  ctx.strokeStyle = color;
  ctx.stroke();
  ctx.font = markerFont;
  ctx.fillStyle = color;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(label.text, box.left + box.width / 2, box.top + box.height / 2 + 0.5);
}

export function paintTradeMarkers(
  scene: TradeMarkersScene,
  ctx: CanvasRenderingContext2D,
  _size: PaneSize,
): void {
  for (const t of scene.trades) {
    ctx.fillStyle = withAlpha(t.color, 0.12);
    ctx.fillRect(t.x1, t.bandTop, t.x2 - t.x1, t.bandHeight);
    ctx.strokeStyle = t.color;
    ctx.lineWidth = 1;
    ctx.setLineDash([4, 3]);
    ctx.beginPath();
    ctx.moveTo(t.x1, t.y1);
    ctx.lineTo(t.x2, t.y2);
    ctx.stroke();
    ctx.setLineDash([]);
    for (const [cx, cy] of [
      [t.x1, t.y1],
      [t.x2, t.y2],
    ] as const) {
      ctx.beginPath();
      ctx.arc(cx, cy, 3.5, 0, Math.PI * 2);
      ctx.fillStyle = markerInk;
      ctx.fill();
      ctx.stroke();
    }
  }
  for (const f of scene.fills) {
    ctx.fillStyle = f.color;
    ctx.fillRect(f.x - 3, f.y - 3, 6, 6);
    if (f.label) paintLabel(ctx, f.label);
  }
  for (const g of scene.groups) {
    ctx.fillStyle = g.color;
    if (g.pillWidth !== null) {
      roundedRectPath(
        ctx,
        g.x - g.pillWidth / 2,
        g.y - g.pillHeight / 2,
        g.pillWidth,
        g.pillHeight,
        g.pillHeight / 2,
      );
    } else {
      ctx.beginPath();
      ctx.arc(g.x, g.y, g.radius, 0, Math.PI * 2);
    }
    ctx.fill();
    if (g.ring !== null) {
      ctx.strokeStyle = g.color;
      ctx.lineWidth = 1.5;
      ctx.beginPath();
      ctx.arc(g.x, g.y, g.ring, 0, Math.PI * 2);
      ctx.stroke();
    }
    if (g.text) {
      ctx.font = g.font;
      ctx.fillStyle = markerInk;
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillText(g.text, g.x, g.y + 0.5);
    }
  }
}

export function createTradeMarkers(): DrawingPrimitive<TradeMarkersData> {
  return createDrawingPrimitive(defaults, layoutTradeMarkers, paintTradeMarkers);
}
