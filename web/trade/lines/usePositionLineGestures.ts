import type { IPriceLine } from "lightweight-charts";
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";

import { colors } from "../../foundation/theme";
import type { ChartParts } from "../chart/chartSetup";
import { viewBand } from "./lineStrokes";
import {
  bandAround,
  bandOutdated,
  labelledLineLimit,
  linesByPrice,
  linesInBand,
  type LinesByPrice,
  type PriceBand,
} from "./lineWindow";
import {
  drawableLine,
  drawnLines,
  hitDistance,
  lineKey,
  lineLook,
  nearestLine,
  roundToTick,
  type DrawnLine,
  type PositionLine,
  type PositionLineKind,
} from "./positionLines";

export interface PositionLineCallbacks {
  onPosLineMove?: (id: string, kind: PositionLineKind, price: number) => void;
  onPosLineDelete?: (id: string, kind: PositionLineKind) => void;
  onPosLineRatio?: (id: string, ratio: number) => void;
  onPosLineCreate?: (price: number) => void;
}

type Gesture =
  | {
      type: "create";
      pointerId: number;
      price: number;
      moved: boolean;
      /** Started by draw mode: releasing always creates the line. */
      drawing: boolean;
      temp: IPriceLine | null;
    }
  | {
      type: "drag";
      pointerId: number;
      id: string;
      kind: PositionLineKind;
      start: number;
      current: number;
    };

export interface ChosenLine {
  id: string;
  kind: PositionLineKind;
}

/** Which of the drawn lines the chart shows, and how. */
interface LineWindow {
  drawn: readonly DrawnLine[];
  /** Set when there are more lines than are ever labelled: then only those near the view show. */
  sorted: LinesByPrice | null;
  /** With `sorted`, each line's place among the lines, for picking the later of two. */
  rank: Map<PositionLine, number> | null;
  /** The prices `shown` was chosen for; null for every price. */
  band: PriceBand | null;
  shown: readonly DrawnLine[];
  /** Drawn as price lines with their labels, else stroked only. */
  labelled: boolean;
}

const noLines: LineWindow = {
  drawn: [],
  sorted: null,
  rank: null,
  band: null,
  shown: [],
  labelled: true,
};

const sameLines = (a: readonly DrawnLine[], b: readonly DrawnLine[]) =>
  a.length === b.length && a.every((d, i) => d === b[i]);

const temporaryLine = (price: number) => ({
  price,
  color: colors.primary,
  lineWidth: 2 as const,
  lineStyle: 2,
  axisLabelVisible: true,
  title: "松手生效",
});

/**
 * Draws the position lines on the candle series and turns presses on them into drags, new lines
 * and the line menu. A press that starts a gesture is kept from the chart so it does not pan.
 */
export function usePositionLineGestures(
  partsRef: RefObject<ChartParts | null>,
  hostRef: RefObject<HTMLDivElement | null>,
  lines: readonly PositionLine[],
  drawMode: boolean,
  callbacks: PositionLineCallbacks,
  tick: number | undefined,
): { chosen: ChosenLine | null; setChosen: (c: ChosenLine | null) => void } {
  const [chosen, setChosen] = useState<ChosenLine | null>(null);
  // Each line's drawn price line, shared by lines that coincide; `drawn` holds each one once.
  const priceLines = useRef(new Map<string, IPriceLine>());
  const drawn = useRef<{ priceLine: IPriceLine; shared: boolean }[]>([]);
  const latest = useRef({ lines, drawMode, callbacks, tick });
  latest.current = { lines, drawMode, callbacks, tick };
  const gesture = useRef<Gesture | null>(null);

  const { onPosLineMove, onPosLineDelete, onPosLineRatio, onPosLineCreate } = callbacks;

  const lineWindow = useRef<LineWindow>(noLines);
  const listening = useRef<ChartParts | null>(null);
  const lastView = useRef<PriceBand | null>(null);
  // A new window waits for the drag in progress, whose line it would take away.
  const placeAfterDrag = useRef(false);

  // Draws the lines of the window around `view` (null: not known yet), replacing those drawn.
  const place = useCallback(
    (view: PriceBand | null) => {
      const parts = partsRef.current;
      if (!parts) return;
      if (gesture.current?.type === "drag") {
        placeAfterDrag.current = true;
        return;
      }
      const w = lineWindow.current;
      const band = w.sorted && view ? bandAround(view) : null;
      const shown = w.sorted && band ? linesInBand(w.drawn, w.sorted, band) : w.drawn;
      const labelled = shown.length <= labelledLineLimit;
      w.band = band;
      if (labelled === w.labelled && sameLines(shown, w.shown)) return;
      const lineMap = priceLines.current;
      for (const { priceLine } of drawn.current) parts.candles.removePriceLine(priceLine);
      lineMap.clear();
      drawn.current = [];
      if (labelled) {
        for (const { line, look, members } of shown) {
          const priceLine = parts.candles.createPriceLine({
            price: line.price,
            axisLabelVisible: true,
            ...look,
          });
          drawn.current.push({ priceLine, shared: members.length > 1 });
          for (const member of members) lineMap.set(lineKey(member), priceLine);
        }
      }
      parts.positionLines.setLines(labelled ? [] : shown);
      w.shown = shown;
      w.labelled = labelled;
    },
    [partsRef],
  );

  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    if (listening.current !== parts) {
      listening.current = parts;
      let queued = false;
      parts.positionLines.listen((view) => {
        lastView.current = view;
        const w = lineWindow.current;
        if (!w.sorted || queued || !bandOutdated(w.band, w.labelled, view)) return;
        // Not while the chart is drawing: new price lines ask it for another frame.
        queued = true;
        queueMicrotask(() => {
          queued = false;
          place(lastView.current);
        });
      });
    }
    const all = drawnLines(lines);
    const many = all.length > labelledLineLimit;
    lineWindow.current = {
      ...noLines,
      drawn: all,
      sorted: many ? linesByPrice(all) : null,
      rank: many ? new Map(lines.map((line, i) => [line, i])) : null,
    };
    for (const { priceLine } of drawn.current) parts.candles.removePriceLine(priceLine);
    priceLines.current.clear();
    drawn.current = [];
    parts.positionLines.setLines([]);
    place(many ? viewBand(parts.candles) : null);
  }, [partsRef, place, lines, onPosLineMove, onPosLineDelete, onPosLineRatio, onPosLineCreate]);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const restCursor = () =>
      latest.current.drawMode && latest.current.callbacks.onPosLineCreate ? "crosshair" : "";

    const pointerY = (e: MouseEvent) => e.clientY - host.getBoundingClientRect().top;
    const priceAt = (y: number): number | null => {
      const parts = partsRef.current;
      const p = parts?.candles.coordinateToPrice(y);
      return p == null ? null : roundToTick(p, latest.current.tick);
    };
    // Lines and prices belong to the candles' pane; the volume and MACD panes below have none.
    const inMainPane = (y: number) =>
      y <= (partsRef.current?.chart.panes()[0]?.getHeight() ?? Infinity);
    // Of many lines, those within reach of `y` in their order, without placing every one.
    const linesNear = (y: number): PositionLine[] | null => {
      const w = lineWindow.current;
      const candles = partsRef.current?.candles;
      if (!w.sorted || !w.rank || !candles) return null;
      const a = candles.coordinateToPrice(y - hitDistance - 1);
      const b = candles.coordinateToPrice(y + hitDistance + 1);
      if (a === null || b === null) return null;
      const rank = w.rank;
      return linesInBand(w.drawn, w.sorted, { low: Math.min(a, b), high: Math.max(a, b) })
        .flatMap((d) => d.members)
        .sort((p, q) => rank.get(p)! - rank.get(q)!);
    };
    const hitAt = (y: number): PositionLine | undefined => {
      const parts = partsRef.current;
      if (!parts || !inMainPane(y)) return undefined;
      return nearestLine(
        linesNear(y) ?? latest.current.lines.filter(drawableLine),
        (price) => parts.candles.priceToCoordinate(price),
        y,
      );
    };
    const keep = (e: Event) => {
      e.preventDefault();
      e.stopPropagation();
    };
    const capture = (e: PointerEvent) => {
      try {
        host.setPointerCapture(e.pointerId);
      } catch {
        // A synthetic or already released pointer cannot be captured; the gesture still works.
      }
    };
    const release = (pointerId: number) => {
      if (host.hasPointerCapture?.(pointerId)) host.releasePointerCapture(pointerId);
      host.style.cursor = restCursor();
    };
    const showTemp = (g: Extract<Gesture, { type: "create" }>) => {
      const parts = partsRef.current;
      if (!parts) return;
      if (g.temp) g.temp.applyOptions({ price: g.price });
      else g.temp = parts.candles.createPriceLine(temporaryLine(g.price));
    };
    // A dragged line leaves the lines it coincides with where they are; one stroked without a
    // label gets its price line for the drag.
    const ownLine = (line: PositionLine) => {
      const parts = partsRef.current;
      const key = lineKey(line);
      const held = priceLines.current.get(key);
      const entry = drawn.current.find((d) => d.priceLine === held);
      if (!parts || (entry && !entry.shared)) return;
      const w = lineWindow.current;
      if (!w.labelled) {
        const alone = w.shown.find((d) => d.members.length === 1 && d.members[0] === line);
        if (alone) parts.positionLines.setLines(w.shown.filter((d) => d !== alone));
      }
      const priceLine = parts.candles.createPriceLine({
        price: line.price,
        axisLabelVisible: true,
        ...lineLook(line),
      });
      drawn.current.push({ priceLine, shared: false });
      priceLines.current.set(key, priceLine);
    };
    const dropTemp = (g: Gesture | null) => {
      if (g?.type === "create" && g.temp) {
        partsRef.current?.candles.removePriceLine(g.temp);
        g.temp = null;
      }
    };

    const down = (e: PointerEvent) => {
      if (e.button !== 0) return;
      const { drawMode: drawing, callbacks: cb } = latest.current;
      const y = pointerY(e);
      if (drawing && cb.onPosLineCreate) {
        const price = inMainPane(y) ? priceAt(y) : null;
        if (price === null) return;
        keep(e);
        const g: Gesture = {
          type: "create",
          pointerId: e.pointerId,
          price,
          moved: false,
          drawing: true,
          temp: null,
        };
        gesture.current = g;
        showTemp(g);
        capture(e);
        return;
      }
      if (!cb.onPosLineMove && !cb.onPosLineDelete && !cb.onPosLineRatio && !cb.onPosLineCreate)
        return;
      const hit = hitAt(y);
      if (!hit) {
        setChosen(null);
        return;
      }
      if (hit.kind === "entry") {
        setChosen(null);
        keep(e);
        const price = cb.onPosLineCreate ? priceAt(y) : null;
        if (price === null) return;
        gesture.current = {
          type: "create",
          pointerId: e.pointerId,
          price,
          moved: false,
          drawing: false,
          temp: null,
        };
      } else {
        if (!cb.onPosLineMove && !cb.onPosLineDelete && !cb.onPosLineRatio) return;
        keep(e);
        ownLine(hit);
        gesture.current = {
          type: "drag",
          pointerId: e.pointerId,
          id: hit.id,
          kind: hit.kind,
          start: hit.price,
          current: hit.price,
        };
      }
      capture(e);
      host.style.cursor = "ns-resize";
    };

    const move = (e: PointerEvent) => {
      const g = gesture.current;
      const y = pointerY(e);
      if (!g) {
        const { drawMode: drawing, callbacks: cb } = latest.current;
        if (drawing && cb.onPosLineCreate) return;
        if (!cb.onPosLineMove && !cb.onPosLineDelete && !cb.onPosLineRatio && !cb.onPosLineCreate)
          return;
        host.style.cursor = hitAt(y) ? "ns-resize" : "";
        return;
      }
      if (e.pointerId !== g.pointerId) return;
      keep(e);
      const price = priceAt(y);
      if (price === null) return;
      if (g.type === "create") {
        g.price = price;
        g.moved = true;
        showTemp(g);
      } else {
        g.current = price;
        priceLines.current.get(lineKey(g))?.applyOptions({ price });
      }
    };

    const up = (e: PointerEvent) => {
      const g = gesture.current;
      if (!g || e.pointerId !== g.pointerId) return;
      keep(e);
      gesture.current = null;
      release(g.pointerId);
      if (placeAfterDrag.current) {
        placeAfterDrag.current = false;
        queueMicrotask(() => place(lastView.current));
      }
      const cb = latest.current.callbacks;
      if (g.type === "create") {
        dropTemp(g);
        // A press on the entry line without movement creates nothing.
        if ((g.drawing || g.moved) && g.price > 0) cb.onPosLineCreate?.(g.price);
        return;
      }
      if (g.current === g.start) {
        setChosen((c) =>
          c && c.id === g.id && c.kind === g.kind ? null : { id: g.id, kind: g.kind },
        );
        return;
      }
      const line = latest.current.lines.find((l) => l.id === g.id && l.kind === g.kind);
      if (line && line.price !== g.current) {
        setChosen(null);
        cb.onPosLineMove?.(g.id, g.kind, g.current);
      }
    };

    // The chart follows mouse events; while a gesture runs they must not reach it.
    const swallowMouse = (e: MouseEvent) => {
      if (gesture.current) e.stopPropagation();
    };
    const wheel = () => setChosen(null);

    host.addEventListener("pointerdown", down, true);
    host.addEventListener("pointermove", move, true);
    host.addEventListener("pointerup", up, true);
    host.addEventListener("pointercancel", up, true);
    for (const type of ["mousedown", "mousemove", "mouseup", "click"] as const) {
      host.addEventListener(type, swallowMouse, true);
    }
    host.addEventListener("wheel", wheel, { passive: true });
    return () => {
      dropTemp(gesture.current);
      gesture.current = null;
      host.removeEventListener("pointerdown", down, true);
      host.removeEventListener("pointermove", move, true);
      host.removeEventListener("pointerup", up, true);
      host.removeEventListener("pointercancel", up, true);
      for (const type of ["mousedown", "mousemove", "mouseup", "click"] as const) {
        host.removeEventListener(type, swallowMouse, true);
      }
      host.removeEventListener("wheel", wheel);
    };
  }, [partsRef, hostRef, place]);

  const drawing = drawMode && !!onPosLineCreate;
  useEffect(() => {
    const host = hostRef.current;
    if (!host || !drawing) return;
    host.style.cursor = "crosshair";
    return () => {
      const g = gesture.current;
      if (g?.type === "create" && g.drawing) {
        if (g.temp) partsRef.current?.candles.removePriceLine(g.temp);
        gesture.current = null;
      }
      host.style.cursor = "";
    };
  }, [drawing, hostRef, partsRef]);

  return { chosen, setChosen };
}
