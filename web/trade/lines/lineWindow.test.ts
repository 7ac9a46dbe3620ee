import { bandAround, bandOutdated, linesByPrice, linesInBand } from "./lineWindow";
import { drawnLines, type PositionLine } from "./positionLines";

const stop = (id: string, price: number): PositionLine => ({
  id,
  kind: "stop",
  price,
  label: `止损 ${id}`,
});

// Listed out of price order, as positions come: the order they are drawn in.
const drawn = drawnLines([stop("a", 580), stop("b", 560), stop("c", 600), stop("d", 570)]);
const sorted = linesByPrice(drawn);
const ids = (band: { low: number; high: number }) =>
  linesInBand(drawn, sorted, band).map((d) => d.line.id);

describe("linesInBand", () => {
  it.each([
    ["every line", { low: 0, high: 1000 }, ["a", "b", "c", "d"]],
    ["edges included", { low: 570, high: 580 }, ["a", "d"]],
    ["one line", { low: 555, high: 565 }, ["b"]],
    ["between lines", { low: 581, high: 599 }, []],
    ["below every line", { low: 0, high: 559.9 }, []],
  ])("%s, in drawing order", (_case, band, want) => {
    expect(ids(band)).toEqual(want);
  });

  it("leaves the order by price as it was", () => {
    ids({ low: 0, high: 1000 });
    expect([...sorted.prices]).toEqual([560, 570, 580, 600]);
  });
});

describe("bandOutdated", () => {
  const held = bandAround({ low: 560, high: 580 }); // 550 to 590
  it.each([
    ["the view inside the lines drawn", held, true, { low: 555, high: 585 }, false],
    ["panned past the upper edge", held, true, { low: 575, high: 595 }, true],
    ["zoomed out past both edges", held, true, { low: 500, high: 640 }, true],
    ["unlabelled lines, the view narrowed a little", held, false, { low: 560, high: 575 }, false],
    ["unlabelled lines, the view narrowed far", held, false, { low: 569, high: 571 }, true],
    ["every line labelled", null, true, { low: 0, high: 1 }, false],
    ["chosen before the view was known", null, false, { low: 0, high: 1 }, true],
  ])("%s", (_case, band, labelled, view, want) => {
    expect(bandOutdated(band, labelled, view)).toBe(want);
  });
});
