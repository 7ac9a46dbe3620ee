import type { Projection } from "./drawingPrimitive";
import {
  indicatorLinesRange,
  layoutIndicatorLines,
  type IndicatorLine,
  type IndicatorLinesData,
} from "./indicatorLines";

// Bar i sits at x = 10 i; prices below 0 cannot be placed.
const inView = (from: number, to: number): Projection => ({
  x: (t) => t,
  xAt: (i) => i * 10,
  y: (price) => (price < 0 ? null : 500 - price),
  width: 1000,
  visibleRange: () => ({ from, to }),
  measure: (text) => text.length * 6,
  viewKey: () => "",
});

const line = (values: (number | null)[]): IndicatorLine => ({ color: "#fff", width: 1, values });
const data = (lines: IndicatorLine[], count = 10): IndicatorLinesData => ({
  lines,
  count,
});
const barsOf = (shapes: { xs: number[] }[]) => shapes.map((s) => s.xs.map((x) => x / 10));

describe("indicator lines", () => {
  const ten = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map((v) => v * 10);

  it.each([
    ["the bars in view and one past either edge", ten, [3, 5], [2, 3, 4, 5, 6]],
    [
      "a gap bridged to the nearest values outside the view",
      [10, null, null, 13, 14, null, null, 17, 18, 19],
      [3, 4],
      [0, 3, 4, 7],
    ],
    [
      "no point before the first value",
      [null, null, 12, 13, 14, 15, 16, 17, 18, 19],
      [0, 3],
      [2, 3, 4],
    ],
    ["values past the loaded bars are left out", [...ten, 100, 110], [7, 12], [6, 7, 8, 9]],
    ["a fractional range takes the bars it touches", ten, [2.4, 3.6], [1, 2, 3, 4, 5]],
  ])("draws %s", (_name, values, [from, to], bars) => {
    expect(barsOf(layoutIndicatorLines(data([line(values)]), inView(from!, to!)))).toEqual([bars]);
  });

  it("skips a point it cannot place and a line with nothing in view", () => {
    const shapes = layoutIndicatorLines(
      data([line([10, -5, 12, 13, 14]), line([null, null, null, null, null])], 5),
      inView(0, 4),
    );
    expect(barsOf(shapes)).toEqual([[0, 2, 3, 4]]);
  });

  it("draws nothing without a visible range or with the view past the bars", () => {
    const noRange = { ...inView(0, 0), visibleRange: () => null };
    expect(layoutIndicatorLines(data([line(ten)]), noRange)).toEqual([]);
    expect(layoutIndicatorLines(data([line(ten)]), inView(20, 30))).toEqual([]);
  });

  it.each([
    ["the lowest and highest value of every line in view", [2, 4], { minValue: 5, maxValue: 40 }],
    ["nothing when no bar in view has a value", [7, 9], null],
    ["nothing when the view is past the bars", [12, 20], null],
  ])("widens the price scale by %s", (_name, [start, end], range) => {
    const lines = [
      line([0, 10, 20, 30, 40, null, null, null, null, null]),
      line([null, null, 5, 6, 7, 8, null, null, null, null]),
    ];
    expect(indicatorLinesRange(data(lines), start!, end!)).toEqual(range && { priceRange: range });
  });
});
