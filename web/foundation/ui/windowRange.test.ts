import { offsetForRow, rowRuns, rowStarts, visibleRows, type RowAlign } from "./windowRange";

// 100 rows of 20 px: row i spans [20 i, 20 i + 20).
const even = rowStarts(100, () => 20);

describe("rowStarts", () => {
  it("adds each row's stride to the ones before it", () => {
    expect([...rowStarts(4, (i) => [10, 30, 5, 40][i]!)]).toEqual([0, 10, 40, 45, 85]);
  });
});

describe("visibleRows", () => {
  it.each([
    ["at the top", 0, 100, 0, { start: 0, end: 5 }],
    ["a row cut at the lower edge", 0, 110, 0, { start: 0, end: 6 }],
    ["scrolled into the middle", 1000, 1100, 0, { start: 50, end: 55 }],
    ["a row cut at the upper edge", 1010, 1100, 0, { start: 50, end: 55 }],
    ["overscan on both sides", 1000, 1100, 40, { start: 48, end: 57 }],
    ["overscan clipped at the top", 0, 100, 200, { start: 0, end: 15 }],
    ["scrolled to the end", 1900, 2000, 40, { start: 93, end: 100 }],
    ["a window taller than the list", -50, 5000, 100, { start: 0, end: 100 }],
    ["the list still below the window", -900, -300, 100, { start: 0, end: 0 }],
    ["the list above the window", 2500, 2800, 100, { start: 0, end: 0 }],
  ])("%s", (_case, top, bottom, overscan, want) => {
    expect(visibleRows(even, top, bottom, overscan)).toEqual(want);
  });

  it("finds rows of mixed heights", () => {
    const mixed = rowStarts(6, (i) => (i % 2 ? 100 : 10)); // 0 10 110 120 220 230 330
    expect(visibleRows(mixed, 115, 125, 0)).toEqual({ start: 2, end: 4 });
  });

  it("renders nothing of an empty list", () => {
    expect(
      visibleRows(
        rowStarts(0, () => 20),
        0,
        500,
        100,
      ),
    ).toEqual({ start: 0, end: 0 });
  });
});

describe("offsetForRow", () => {
  it.each<[string, number, number, RowAlign, number]>([
    ["start", 50, 0, "start", 1000],
    ["end", 50, 0, "end", 920],
    ["center", 50, 0, "center", 960],
    ["nearest, below the window", 50, 0, "nearest", 920],
    ["nearest, above the window", 50, 1500, "nearest", 1000],
    ["nearest, already in view", 50, 950, "nearest", 950],
    ["an index past the end", 500, 0, "start", 1980],
  ])("%s", (_case, index, current, align, want) => {
    expect(offsetForRow(even, index, 100, current, align)).toBe(want);
  });
});

describe("rowRuns", () => {
  it.each([
    ["the window alone", { start: 10, end: 20 }, [], [{ start: 10, end: 20 }]],
    ["kept rows inside the window", { start: 10, end: 20 }, [12, 19], [{ start: 10, end: 20 }]],
    [
      "kept rows on both sides, out of order",
      { start: 10, end: 20 },
      [90, 3],
      [
        { start: 3, end: 4 },
        { start: 10, end: 20 },
        { start: 90, end: 91 },
      ],
    ],
    [
      "kept rows touching the window or each other",
      { start: 10, end: 20 },
      [9, 20, 30, 31, 30],
      [
        { start: 9, end: 21 },
        { start: 30, end: 32 },
      ],
    ],
    ["kept rows past the list's end", { start: 10, end: 20 }, [100, -1], [{ start: 10, end: 20 }]],
    ["an empty window with a kept row", { start: 0, end: 0 }, [5], [{ start: 5, end: 6 }]],
    ["an empty list", { start: 0, end: 0 }, [], [{ start: 0, end: 0 }]],
  ])("%s", (_case, window, kept, want) => {
    expect(rowRuns(window, kept, 100)).toEqual(want);
  });
});
