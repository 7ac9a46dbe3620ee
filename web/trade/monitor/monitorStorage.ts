export const monitorLabel = "positions-mini";

export const timeframes = ["1m", "5m", "15m", "30m", "1h", "1d"] as const;
export const zoomSteps = [20, 30, 40, 60, 80, 120, 160, 240] as const;

export interface WindowGeometry {
  w: number;
  h: number;
  x: number;
  y: number;
}

export interface PositionsView {
  tf: string;
  zoom: number;
}

const keys = { geom: "zq.mini.geom", onTop: "zq.mini.onTop", view: "zq.mini.view" } as const;

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A full or refused storage only costs the remembered setting.
  }
}

function parse(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null;
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

export const defaultView: PositionsView = { tf: "1m", zoom: 120 };

export function readPositionsView(text: string | null): PositionsView {
  const raw = parse(text);
  if (!isObject(raw)) return { ...defaultView };
  const tf = (timeframes as readonly unknown[]).includes(raw.tf) ? (raw.tf as string) : "1m";
  const zoom = (zoomSteps as readonly unknown[]).includes(raw.zoom) ? (raw.zoom as number) : 120;
  return { tf, zoom };
}

export const loadPositionsView = () => readPositionsView(read(keys.view));
export const savePositionsView = (view: PositionsView) => write(keys.view, JSON.stringify(view));

export const readOnTop = (text: string | null): boolean => text === null || text === "1";
export const loadOnTop = () => readOnTop(read(keys.onTop));
export const saveOnTop = (on: boolean) => write(keys.onTop, on ? "1" : "0");

/** A stored size too small to be a real window (a collapse, a bad write) is not restored. */
export function readPositionsGeom(text: string | null): WindowGeometry | null {
  const raw = parse(text);
  if (!isObject(raw)) return null;
  const { w, h, x, y } = raw;
  if (!finite(w) || !finite(h) || !finite(x) || !finite(y)) return null;
  if (!(w > 300 && h > 200)) return null;
  return { w, h, x, y };
}

export const loadPositionsGeom = () => readPositionsGeom(read(keys.geom));
export const savePositionsGeom = (g: WindowGeometry) => write(keys.geom, JSON.stringify(g));

/** Physical pixels of the shell turned into the logical pixels the window options take. */
export function logicalGeometry(
  size: { width: number; height: number },
  position: { x: number; y: number },
  scale: number,
): WindowGeometry {
  const s = scale > 0 && Number.isFinite(scale) ? scale : 1;
  return {
    w: Math.round(size.width / s),
    h: Math.round(size.height / s),
    x: Math.round(position.x / s),
    y: Math.round(position.y / s),
  };
}

export function stepZoom(zoom: number, delta: number): number {
  // A value off the list snaps to the first step at or above it.
  const index = Math.max(
    0,
    zoomSteps.findIndex((z) => z >= zoom),
  );
  const next = Math.max(0, Math.min(zoomSteps.length - 1, index + delta));
  return zoomSteps[next]!;
}

export const isPositionsWindow = (): boolean => location.hash.startsWith("#/positions-mini");
