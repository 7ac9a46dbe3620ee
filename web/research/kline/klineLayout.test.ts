import type { DailyBar } from "../../foundation/replies";
import { overlayScale } from "../market/overlayScale";
import { hoveredBar, klineLayout, priceBoxLeft, zoomedVisible } from "./klineLayout";

const bar = (d: string, price: number, spread = 0): DailyBar => ({
  d,
  o: price,
  h: price + spread,
  l: price - spread,
  c: price,
});

const days = (count: number, from = "2025-01-01"): DailyBar[] => {
  const start = Date.parse(`${from}T00:00:00Z`);
  return Array.from({ length: count }, (_, i) =>
    bar(new Date(start + i * 86_400_000).toISOString().slice(0, 10), 100 + i, 1),
  );
};

describe("wheel zoom", () => {
  it.each<[string, number, number, number, number]>([
    ["towards the user, clamped to the bars", 120, 120, 1, 120],
    ["away from the user", 120, 120, -1, 102],
    ["away at the floor", 20, 300, -1, 20],
    ["towards from the floor", 20, 300, 1, 24],
    ["fewer bars than the floor", 20, 12, 1, 20],
    ["fewer bars than the floor, away", 20, 12, -1, 20],
    ["visible above the bar count counts the bars", 500, 200, -1, 170],
  ])("%s", (_name, visible, bars, delta, want) =>
    expect(zoomedVisible(visible, bars, delta)).toBe(want),
  );
});

describe("price axis", () => {
  it.each<[string, DailyBar[], number, number]>([
    ["flat series widens by 1 %", [bar("2025-01-01", 5), bar("2025-01-02", 5)], 4.95, 5.05],
    ["zero series widens by 1", [bar("2025-01-01", 0)], -1, 1],
    ["ranged series widens by 6 %", [bar("2025-01-01", 100, 50)], 44, 156],
  ])("%s", (_name, bars, min, max) => {
    const layout = klineLayout(bars, {}, 120, 400, 300);
    expect(layout.axisMin).toBeCloseTo(min, 9);
    expect(layout.axisMax).toBeCloseTo(max, 9);
  });

  it("counts an average too short to draw, but does not draw it", () => {
    const bars = [bar("2025-01-01", 10), bar("2025-01-02", 10), bar("2025-01-03", 10)];
    const layout = klineLayout(bars, { ma5: [20, 20], ma10: [null, 10, 11] }, 120, 400, 300);
    expect(layout.lines.map((l) => l.key)).toEqual(["ma10"]);
    expect(layout.axisMax).toBeGreaterThan(20);
  });

  it("skips a series of nulls only", () => {
    const bars = [bar("2025-01-01", 10), bar("2025-01-02", 11)];
    expect(klineLayout(bars, { ma20: [null, null] }, 120, 400, 300).lines).toEqual([]);
  });

  it("places the plot inside the margins", () => {
    const layout = klineLayout([bar("2025-01-01", 10)], {}, 120, 460, 300);
    expect(layout.plotWidth).toBe(400);
    expect(layout.x(0)).toBe(204);
    expect(layout.y(layout.axisMax)).toBe(8);
    expect(layout.y(layout.axisMin)).toBe(280);
  });
});

describe("date labels", () => {
  it("write the year on the first label and on labels of a later year", () => {
    const layout = klineLayout(days(100, "2025-10-01"), {}, 100, 600, 300);
    expect(layout.dates.map((d) => [d.text, d.anchor])).toEqual([
      ["25-10-01", "start"],
      ["11-04", "middle"],
      ["12-07", "middle"],
      ["26-01-08", "end"],
    ]);
  });

  it("put all four labels on a single bar", () => {
    const layout = klineLayout(days(1), {}, 120, 600, 300);
    expect(new Set(layout.dates.map((d) => d.x)).size).toBe(1);
    expect(layout.x(0)).toBe(4 + 540 / 2);
  });
});

describe("hover", () => {
  it.each<[string, number, number]>([
    ["far left", 0, 0],
    ["inside", 4 + 2.5 * 10, 2],
    ["beyond the last bar", 5000, 9],
  ])("%s", (_name, x, want) => expect(hoveredBar(x, 10, 10)).toBe(want));

  it.each<[number, number, number]>([
    [10, 600, 22],
    [590, 600, 432],
    [50, 100, 0],
  ])("price box at pointer %s in %s px starts at %s", (x, width, want) =>
    expect(priceBoxLeft(x, width)).toBe(want),
  );
});

describe("price axis width", () => {
  it.each<[string, number, number, number]>([
    ["everyday prices keep the usual axis", 3803.3, 1, 56],
    ["a nine-figure price widens it to fit its label", 123_456_789, 2, 14 * 6 + 12],
  ])("%s", (_name, price, digits, axis) => {
    const layout = klineLayout([bar("2025-01-01", price, price * 0.01)], {}, 120, 600, 300, digits);
    expect(layout.axis).toBe(axis);
    expect(layout.plotWidth).toBe(600 - 4 - axis);
  });

  it("widens the rebased charts' axis too", () => {
    expect(overlayScale([96, 108], 2, 500, 340, 46).right).toBe(500 - 46);
    expect(overlayScale([1e9, 2e9], 2, 500, 340, 46, 1).right).toBe(500 - (12 * 6 + 12));
  });
});
