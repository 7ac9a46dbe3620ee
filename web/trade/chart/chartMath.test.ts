import { dedupeSteps, pricePrecision, refMaColor, refMaPalette, withAlpha } from "./chartMath";

describe("pricePrecision", () => {
  it.each([
    [undefined, 2],
    [null, 2],
    [0, 2],
    [-1, 2],
    [0.2, 1],
    [0.001, 3],
    [5, 0],
    [0.5, 0],
    [10, 0],
    [0.0000001, 6],
  ])("tick %s gives %i decimals", (tick, want) => {
    expect(pricePrecision(tick)).toBe(want);
  });
});

it.each([
  ["1d:wma20", refMaPalette.day],
  ["1d", refMaPalette.day],
  ["1d wma", refMaPalette.day],
  ["1dx", refMaPalette.hour],
  ["1d_ma", refMaPalette.hour],
  ["1h:wma20", refMaPalette.hour],
])("refMaColor(%s)", (label, want) => {
  expect(refMaColor(label)).toBe(want);
});

describe("dedupeSteps", () => {
  const pts = (...values: number[]) => values.map((value, time) => ({ time, value }));
  it.each([
    ["runs collapse, the last point stays", pts(5, 5, 5, 6, 6), [0, 3, 4]],
    ["a flat line keeps both ends", pts(2, 2, 2), [0, 2]],
    ["a single point is unchanged", pts(1), [0]],
    ["changing values all stay", pts(1, 2, 1), [0, 1, 2]],
  ])("%s", (_name, input, times) => {
    expect(dedupeSteps(input).map((p) => p.time)).toEqual(times);
  });
});

it("withAlpha writes the hex colour as rgba", () => {
  expect(withAlpha("#F5475C", 0.5)).toBe("rgba(245,71,92,0.5)");
});
