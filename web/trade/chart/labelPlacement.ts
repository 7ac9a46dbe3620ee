export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface PlacedLabel {
  box: Rect;
  text: string;
  color: string;
  /** Line from the anchor to the nearer box edge, when the box sits away from it. */
  leader: { x1: number; y1: number; x2: number; y2: number } | null;
}

export const labelHeight = 18;
const labelPadding = 14;
const edgeGap = 2;

/** Strict overlap: boxes that only touch do not collide. */
export function overlaps(a: Rect, b: Rect): boolean {
  return (
    a.left < b.left + b.width &&
    b.left < a.left + a.width &&
    a.top < b.top + b.height &&
    b.top < a.top + a.height
  );
}

/**
 * Places a label box centred `offsetY` away from the anchor, kept inside the pane, unless it
 * would overlap an occupied box; a placed box joins the occupied ones.
 */
export function placeLabel(
  text: string,
  textWidth: number,
  anchor: { x: number; y: number },
  offsetY: number,
  color: string,
  paneWidth: number | undefined,
  occupied: Rect[],
): PlacedLabel | null {
  const width = textWidth + labelPadding;
  let cx = anchor.x;
  if (paneWidth !== undefined) {
    cx = Math.min(Math.max(cx, width / 2 + edgeGap), paneWidth - width / 2 - edgeGap);
  }
  const cy = anchor.y + offsetY;
  const box = { left: cx - width / 2, top: cy - labelHeight / 2, width, height: labelHeight };
  if (occupied.some((o) => overlaps(box, o))) return null;
  occupied.push(box);
  const away = Math.abs(anchor.y - cy) > labelHeight / 2 + edgeGap;
  const edgeY = anchor.y > cy ? box.top + labelHeight : box.top;
  return {
    box,
    text,
    color,
    leader: away ? { x1: anchor.x, y1: anchor.y, x2: cx, y2: edgeY } : null,
  };
}
