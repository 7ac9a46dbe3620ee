import type {
  IPrimitivePaneRenderer,
  IPrimitivePaneView,
  ISeriesApi,
  ISeriesPrimitive,
  SeriesAttachedParameter,
  SeriesType,
  Time,
} from "lightweight-charts";

import type { PriceBand } from "./lineWindow";
import type { DrawnLine, LineLook } from "./positionLines";

/** How far past the pane's edges a line's axis label still shows, in pixels. */
const labelReach = 24;

/** The prices the series' pane shows, with the reach of a label at each edge; null before bars. */
export function viewBand(series: ISeriesApi<SeriesType>): PriceBand | null {
  const height = series.getPane().getHeight();
  if (height <= 0) return null;
  const top = series.coordinateToPrice(-labelReach);
  const bottom = series.coordinateToPrice(height + labelReach);
  if (top === null || bottom === null) return null;
  return { low: Math.min(top, bottom), high: Math.max(top, bottom) };
}

// The chart's own dash patterns for its line styles, as a price line strokes them.
function dashOf(style: LineLook["lineStyle"], width: number): number[] {
  if (style === 2) return [2 * width, 2 * width];
  if (style === 4) return [width, 4 * width];
  return [];
}

/** The lines' places in drawing order: y in pane pixels and the index of each one's look. */
interface Laid {
  ys: Float64Array;
  lookOf: Uint16Array;
  looks: LineLook[];
}

const nothingLaid: Laid = { ys: new Float64Array(0), lookOf: new Uint16Array(0), looks: [] };

export interface LineStrokes extends ISeriesPrimitive<Time> {
  /** The lines stroked, without titles or axis labels; the rest of the time none. */
  setLines(lines: readonly DrawnLine[]): void;
  /** Told the prices in view whenever the chart updates its views. */
  listen(onView: ((view: PriceBand) => void) | null): void;
}

/**
 * Strokes many position lines the way the chart strokes a price line, each look in one path, and
 * tells its listener the prices in view whenever the chart updates its views. Attached before the
 * other primitives, it paints where the chart's own price lines do: over the candles, under the
 * markers.
 */
export function createLineStrokes(): LineStrokes {
  let onView: ((view: PriceBand) => void) | null = null;
  let series: ISeriesApi<SeriesType> | null = null;
  let requestUpdate: (() => void) | null = null;
  let lines: readonly DrawnLine[] = [];
  let laid = nothingLaid;
  // The crosshair asks for views on every move; an unmoved scale keeps the lines laid out.
  let laidOutFor = "";

  const layout = (on: ISeriesApi<SeriesType>) => {
    const ys = new Float64Array(lines.length);
    const lookOf = new Uint16Array(lines.length);
    const looks: LineLook[] = [];
    const lookIds = new Map<string, number>();
    let n = 0;
    for (const { line, look } of lines) {
      const y = on.priceToCoordinate(line.price);
      if (y === null) continue;
      const id = `${look.color}|${look.lineWidth}|${look.lineStyle}`;
      let k = lookIds.get(id);
      if (k === undefined) {
        k = looks.push(look) - 1;
        lookIds.set(id, k);
      }
      ys[n] = y;
      lookOf[n++] = k;
    }
    laid = { ys: ys.subarray(0, n), lookOf: lookOf.subarray(0, n), looks };
  };

  const renderer: IPrimitivePaneRenderer = {
    draw(target) {
      const { ys, lookOf, looks } = laid;
      if (ys.length === 0) return;
      target.useBitmapCoordinateSpace(({ context: ctx, bitmapSize, ...ratio }) => {
        // One line per row of pixels, the last drawn there: thousands of lines in view cost
        // what a pane's height of them does.
        const height = bitmapSize.height;
        const top = new Int32Array(height + 1).fill(-1);
        for (let j = 0; j < ys.length; j++) {
          const row = Math.round(ys[j]! * ratio.verticalPixelRatio);
          if (row >= 0 && row <= height) top[row] = j;
        }
        ctx.save();
        ctx.lineCap = "butt";
        looks.forEach((look, k) => {
          ctx.strokeStyle = look.color;
          ctx.lineWidth = Math.floor(look.lineWidth * ratio.horizontalPixelRatio);
          ctx.setLineDash(dashOf(look.lineStyle, ctx.lineWidth));
          const shift = ctx.lineWidth % 2 ? 0.5 : 0;
          ctx.beginPath();
          for (let row = 0; row <= height; row++) {
            const j = top[row]!;
            if (j < 0 || lookOf[j] !== k) continue;
            ctx.moveTo(0, row + shift);
            ctx.lineTo(bitmapSize.width, row + shift);
          }
          ctx.stroke();
        });
        ctx.restore();
      });
    },
  };
  const views: readonly IPrimitivePaneView[] = [{ renderer: () => renderer }];

  return {
    attached(param: SeriesAttachedParameter<Time>) {
      series = param.series;
      requestUpdate = param.requestUpdate;
    },
    detached() {
      series = null;
      requestUpdate = null;
      laid = nothingLaid;
    },
    updateAllViews() {
      if (!series) return;
      const view = viewBand(series);
      if (view) onView?.(view);
      const at = `${series.priceToCoordinate(0)},${series.priceToCoordinate(1000)}`;
      if (at === laidOutFor) return;
      laidOutFor = at;
      layout(series);
    },
    paneViews: () => views,
    listen(next) {
      onView = next;
    },
    setLines(next) {
      if (next.length === 0 && lines.length === 0) return;
      lines = next;
      laidOutFor = "";
      laid = nothingLaid;
      requestUpdate?.();
    },
  };
}
