import type {
  IChartApi,
  IPrimitivePaneRenderer,
  ISeriesApi,
  SeriesAttachedParameter,
  SeriesType,
  Time,
} from "lightweight-charts";

import { createDrawingPrimitive } from "./drawingPrimitive";

/** A chart whose price scale moves when `scale.k` changes, as it does after each series' data. */
function fakeChart() {
  const scale = { k: 1 };
  const chart = {
    timeScale: () => ({
      width: () => 800,
      logicalToCoordinate: (i: number) => i * 10,
      getVisibleLogicalRange: () => ({ from: 0, to: 10 }),
    }),
  } as unknown as IChartApi;
  const series = {
    priceToCoordinate: (price: number) => price * scale.k,
    applyOptions: () => {},
  } as unknown as ISeriesApi<SeriesType>;
  return { chart, series, scale };
}

function draw(renderer: IPrimitivePaneRenderer) {
  const context = { save: () => {}, restore: () => {} };
  renderer.draw({
    useMediaCoordinateSpace: (f: (scope: object) => void) =>
      f({ context, mediaSize: { width: 800, height: 400 } }),
  } as never);
}

describe("drawing primitive", () => {
  it("lays out once per paint, however often the chart updates its views before it", () => {
    const { chart, series, scale } = fakeChart();
    let layouts = 0;
    let painted = 0;
    const primitive = createDrawingPrimitive(
      { value: 1 },
      (data, p) => {
        layouts++;
        return p.y(data.value);
      },
      () => {
        painted++;
      },
    );
    primitive.attached!({ chart, series } as unknown as SeriesAttachedParameter<Time>);
    const renderer = primitive.paneViews!()[0]!.renderer()!;

    // Candles, volume and three primitives' data set in one go: each moves the price scale.
    for (let i = 0; i < 5; i++) {
      scale.k += 1;
      primitive.updateAllViews?.();
    }
    draw(renderer);
    expect([layouts, painted]).toEqual([1, 1]);

    // A crosshair move repaints an unchanged view: the scene is kept.
    primitive.updateAllViews?.();
    draw(renderer);
    expect([layouts, painted]).toEqual([1, 2]);

    // New data, or a view that moved, is laid out again at the next paint.
    primitive.setData({ value: 2 });
    draw(renderer);
    scale.k += 1;
    draw(renderer);
    expect([layouts, painted]).toEqual([3, 4]);
  });
});
