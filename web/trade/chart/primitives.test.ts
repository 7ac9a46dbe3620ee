import { colors } from "../../foundation/theme";
import type { Projection } from "./drawingPrimitive";
import { layoutDayBreaks } from "./dayBreaks";
import type { FillMarker, SignalMarker, TradeSpan } from "../../foundation/replies";
import { layoutSignalBoxes } from "./signalBoxes";
import { layoutTradeMarkers, type TradeMarkersData } from "./tradeMarkers";

// One pixel per second of axis time, one pixel per price unit; prices below 0 cannot be placed.
const projection: Projection = {
  x: (t) => t,
  xAt: (i) => i,
  y: (price) => (price < 0 ? null : 500 - price),
  width: 1000,
  visibleRange: () => ({ from: 0, to: 1000 }),
  measure: (text) => text.length * 6,
  viewKey: () => "",
};

const base: TradeMarkersData = {
  groups: [],
  fills: [],
  trades: [],
  selected: null,
  symbol: "X",
  toAxis: (ts) => ts,
};

const fill = (kind: string, bucket_ts: number, price: number, signal_key = "k"): FillMarker => ({
  kind,
  bucket_ts,
  price,
  signal_key,
});

const group = (over: Partial<SignalMarker>): SignalMarker => ({
  bucket_ts: 100,
  trigger_price: 300,
  direction: "long",
  dedup_key: "g",
  ...over,
});

describe("fill labels", () => {
  it("the second fill on a bar takes the next free offset, and none is left when all collide", () => {
    const fills = [0, 1, 2, 3, 4, 5].map(() => fill("entry", 400, 200));
    const scene = layoutTradeMarkers({ ...base, fills }, projection);
    const offsets = scene.fills.map((f) =>
      f.label ? f.label.box.top + f.label.box.height / 2 - f.y : null,
    );
    expect(offsets).toEqual([20, 40, 60, -20, -40, null]);
  });

  it("exits go above the point", () => {
    const scene = layoutTradeMarkers({ ...base, fills: [fill("stop", 400, 200)] }, projection);
    expect(scene.fills[0]?.label?.box.top).toBe(300 - 20 - 9);
  });

  const trade: TradeSpan = {
    entry: { bucket_ts: 100, price: 200 },
    exit: { bucket_ts: 300, price: 210 },
    pnl_pct: -0.8,
    signal_key: "k",
    open: false,
  };
  it.each([
    ["an entry shows its price", fill("entry", 100, 200), null, "200.00"],
    ["an exit shows the trade's profit", fill("target", 300, 210), null, "-0.80%"],
    ["a selected entry", fill("entry", 100, 200), "k", "开仓 200.00"],
    ["a selected exit", fill("stop", 300, 210), "k", "离场 210.00 -0.80%"],
    ["an exit without a trade shows its price", fill("horizon", 300, 210, "other"), null, "210.00"],
  ])("%s", (_name, f, selected, want) => {
    const scene = layoutTradeMarkers(
      { ...base, fills: [f], trades: [trade], selected },
      projection,
    );
    expect(scene.fills[0]?.label?.text).toBe(want);
  });

  it.each([
    [1e21, null, "210.00"],
    [-3e300, "k", "离场 210.00"],
  ])(
    "an exit whose trade's profit of %s cannot be printed reads as one without",
    (pnl_pct, selected, want) => {
      const scene = layoutTradeMarkers(
        { ...base, fills: [fill("target", 300, 210)], trades: [{ ...trade, pnl_pct }], selected },
        projection,
      );
      expect(scene.fills[0]?.label?.text).toBe(want);
    },
  );
});

describe("trades", () => {
  const span = (entryTs: number, exitTs: number, pnl: number | null): TradeSpan => ({
    entry: { bucket_ts: entryTs, price: 200 },
    exit: { bucket_ts: exitTs, price: 203 },
    pnl_pct: pnl,
    signal_key: "k",
    open: false,
  });

  it.each([
    ["a profit is red", span(100, 200, 0), colors.up],
    ["a loss is green", span(100, 200, -1), colors.down],
    ["no result is grey", span(100, 200, null), colors.text3],
  ])("%s", (_name, t, color) => {
    const [shape] = layoutTradeMarkers({ ...base, trades: [t] }, projection).trades;
    expect(shape).toMatchObject({ color, bandHeight: 12, bandTop: 297 - 4.5 });
  });

  it.each([
    ["exit on the entry's bar", span(100, 100, 1)],
    ["both ends out of view", span(2000, 3000, 1)],
    ["no exit", { ...span(100, 200, 1), exit: null }],
  ])("draws no box for %s", (_name, t) => {
    expect(layoutTradeMarkers({ ...base, trades: [t] }, projection).trades).toEqual([]);
  });
});

describe("signal groups", () => {
  it.each([
    [group({ direction: "short", count: 3 }), "S×3", colors.down, true],
    [group({ direction: "neutral", count: 2 }), "·×2", colors.text3, true],
    [group({ direction: "sideways" }), "", colors.text3, false],
    [group({ direction: "long" }), "B", colors.up, false],
  ])("%o reads %s", (g, text, color, pill) => {
    const [shape] = layoutTradeMarkers({ ...base, groups: [g] }, projection).groups;
    expect(shape).toMatchObject({ text, color });
    expect(shape?.pillWidth !== null).toBe(pill);
  });

  it("a group is ringed when one of its members is selected", () => {
    const g = group({ count: 2, members: [{ dedup_key: "m", trigger_price: 301 }] });
    const [shape] = layoutTradeMarkers({ ...base, groups: [g], selected: "m" }, projection).groups;
    expect(shape?.ring).toBe(13);
  });

  it("an item whose price cannot be placed is skipped, not the drawing", () => {
    const groups = [group({ trigger_price: -1 }), group({ dedup_key: "ok" })];
    expect(layoutTradeMarkers({ ...base, groups }, projection).groups).toHaveLength(1);
  });
});

it("three signal boxes fade from newest to oldest", () => {
  const box = { high: 300, low: 290, fromTs: 100, toTs: 200 };
  const shapes = layoutSignalBoxes(
    { boxes: [box, box, box], symbol: "X", toAxis: (t) => t },
    projection,
  );
  expect(shapes.map((s) => s.alpha)).toEqual([0.38, 0.6, 1]);
  expect(shapes[0]).toMatchObject({ left: 100, top: 200, width: 100, height: 10 });
});

it("day breaks at the pane's edges are not drawn", () => {
  const breaks = [1, 2, 500, 998, 999].map((axisT) => ({ axisT, label: "10-16" }));
  expect(layoutDayBreaks({ breaks }, projection).map((b) => b.x)).toEqual([2, 500, 998]);
});
