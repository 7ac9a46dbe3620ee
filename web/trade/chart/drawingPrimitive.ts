import type {
  IChartApi,
  IPrimitivePaneRenderer,
  IPrimitivePaneView,
  ISeriesApi,
  ISeriesPrimitive,
  Logical,
  SeriesAttachedParameter,
  SeriesType,
  Time,
} from "lightweight-charts";

import { axisOrigin, axisSecondsPerBar } from "./timeAxis";

/** Converts times and prices of the attached chart into pane coordinates (CSS pixels). */
export interface Projection {
  /** x of a time already on the chart's axis; null when it cannot be placed. */
  x(axisTime: number): number | null;
  /** x of the bar at a logical index, without a search for its time. */
  xAt(index: number): number | null;
  y(price: number): number | null;
  /** Pane width when known. */
  readonly width: number | undefined;
  /** The time scale's visible logical range (bar indexes); null without bars. */
  visibleRange(): { from: number; to: number } | null;
  measure(text: string, font: string): number;
  /** Changes whenever a time or price would land on another pixel. */
  viewKey(): string;
}

export interface PaneSize {
  width: number;
  height: number;
}

export interface DrawingPrimitive<D> extends ISeriesPrimitive<Time> {
  setData(patch: Partial<D>): void;
  data(): Readonly<D>;
}

let measureContext: CanvasRenderingContext2D | null | undefined;

function measureText(text: string, font: string): number {
  if (measureContext === undefined) {
    measureContext = document.createElement("canvas").getContext("2d");
  }
  if (!measureContext) return text.length * 6;
  measureContext.font = font;
  return measureContext.measureText(text).width;
}

function projectionOf(chart: IChartApi, series: ISeriesApi<SeriesType>): Projection {
  const timeScale = chart.timeScale();
  let width: number | undefined;
  try {
    width = timeScale.width() || undefined;
  } catch {
    width = undefined;
  }
  const xAt = (index: number) => {
    try {
      return timeScale.logicalToCoordinate(index as Logical);
    } catch {
      return null;
    }
  };
  return {
    // Bar i sits at logical index i of the time scale: a lookup by index skips the search for
    // the time, which the scale would do for every point of every layout.
    x: (axisTime) => xAt((axisTime - axisOrigin) / axisSecondsPerBar),
    xAt,
    y(price) {
      try {
        return series.priceToCoordinate(price);
      } catch {
        return null;
      }
    },
    width,
    visibleRange() {
      try {
        return timeScale.getVisibleLogicalRange();
      } catch {
        return null;
      }
    },
    measure: measureText,
    viewKey() {
      const range = timeScale.getVisibleLogicalRange();
      // Two prices fix the linear price scale's offset and slope.
      return `${range?.from},${range?.to},${width},${series.priceToCoordinate(0)},${series.priceToCoordinate(1000)}`;
    },
  };
}

/**
 * A series primitive that keeps its drawing data and lays it out into a scene only when the chart
 * draws it: the chart updates every view after each series' data, option or crosshair change,
 * several times before one paint, and the scene is needed once per paint. Prices are placed on
 * the scale of `priceSeries` when given, else of the series it is attached to.
 */
export function createDrawingPrimitive<D extends object, S>(
  defaults: D,
  layout: (data: D, projection: Projection) => S,
  paint: (scene: S, ctx: CanvasRenderingContext2D, size: PaneSize) => void,
  priceSeries?: ISeriesApi<SeriesType>,
): DrawingPrimitive<D> {
  let data: D = { ...defaults };
  let host: { chart: IChartApi; series: ISeriesApi<SeriesType> } | null = null;
  let scene: S | null = null;
  // A repaint with an unchanged view and data (the crosshair's) keeps its scene.
  let sceneKey = "";
  let dataChanged = true;

  const currentScene = (): S | null => {
    if (!host) return null;
    const projection = projectionOf(host.chart, priceSeries ?? host.series);
    const key = projection.viewKey();
    if (dataChanged || key !== sceneKey || scene === null) {
      scene = layout(data, projection);
      sceneKey = key;
      dataChanged = false;
    }
    return scene;
  };

  const renderer: IPrimitivePaneRenderer = {
    draw(target) {
      const current = currentScene();
      if (current === null) return;
      target.useMediaCoordinateSpace(({ context, mediaSize }) => {
        context.save();
        paint(current, context, mediaSize);
        context.restore();
      });
    },
  };
  const views: readonly IPrimitivePaneView[] = [{ renderer: () => renderer }];

  return {
    attached(param: SeriesAttachedParameter<Time>) {
      host = { chart: param.chart as IChartApi, series: param.series };
    },
    detached() {
      host = null;
      scene = null;
      dataChanged = true;
    },
    paneViews: () => views,
    setData(patch) {
      data = { ...data, ...patch };
      dataChanged = true;
      if (host) (priceSeries ?? host.series).applyOptions({});
    },
    data: () => data,
  };
}

export function roundedRectPath(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  w: number,
  h: number,
  r: number,
): void {
  const radius = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + radius, y);
  ctx.arcTo(x + w, y, x + w, y + h, radius);
  ctx.arcTo(x + w, y + h, x, y + h, radius);
  ctx.arcTo(x, y + h, x, y, radius);
  ctx.arcTo(x, y, x + w, y, radius);
  ctx.closePath();
}
