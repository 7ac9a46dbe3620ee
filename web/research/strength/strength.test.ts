import type { DailyBar } from "../../foundation/replies";
import { asset } from "../market/macroFixture";
import {
  comparisonAsset,
  flowGrid,
  matrixFigures,
  rebase,
  relativeChange,
  sortByStrength,
} from "./strength";

const keys = (list: { key: string }[]) => list.map((a) => a.key);

describe("cross-asset matrix", () => {
  const board = [
    asset("A", "权益", { chg60: 3 }),
    asset("B", "权益", { chg60: null }),
    asset("C", "能源", { chg60: -2 }),
    asset("D", "能源", { chg60: 3 }),
    asset("E", "汇率", { chg60: undefined as unknown as null }),
  ];

  it.each([
    ["descending", "desc", ["A", "D", "C", "B", "E"]],
    ["ascending", "asc", ["C", "A", "D", "B", "E"]],
  ] as const)("sorts %s with missing values last", (_name, direction, want) =>
    expect(keys(sortByStrength(board, "chg60", direction))).toEqual(want),
  );

  it("names leader and laggard among assets with a value", () => {
    const figures = matrixFigures(sortByStrength(board, "chg60", "desc"), "chg60");
    expect([figures.leader?.key, figures.laggard?.key]).toEqual(["A", "C"]);
  });

  const tenWith = (positives: number) =>
    Array.from({ length: 10 }, (_, i) => asset(`K${i}`, "权益", { chg20: i < positives ? 1 : -1 }));

  it.each<[number, string]>([
    [8, "普涨"],
    [7, "分化"],
    [3, "分化"],
    [2, "普跌"],
  ])("%i of ten up is %s", (positives, state) => {
    const figures = matrixFigures(tenWith(positives), "chg20");
    expect([figures.state, figures.positive, figures.total]).toEqual([state, positives, 10]);
  });

  it("measures concentration and dispersion", () => {
    const list = [10, 5, 3, 2, -4, null].map((chg20, i) => asset(`K${i}`, "g", { chg20 }));
    const figures = matrixFigures(list, "chg20");
    expect(figures.concentration).toBeCloseTo(90, 9);
    // Mean 16/6; the missing one counts as 0.
    const mean = 16 / 6;
    const sd = Math.sqrt([10, 5, 3, 2, -4, 0].reduce((s, c) => s + (c - mean) ** 2, 0) / 6);
    expect(figures.dispersion).toBeCloseTo(sd, 9);
  });

  it("gives no dispersion or concentration where the changes overflow them", () => {
    const list = [1e308, 1e308, 1e308, 1e308].map((chg20, i) => asset(`K${i}`, "g", { chg20 }));
    const figures = matrixFigures(list, "chg20");
    expect([figures.dispersion, figures.concentration]).toEqual([null, null]);
  });

  it("gives no dispersion too large to print as a figure", () => {
    const list = [3e21, -3e21].map((chg20, i) => asset(`K${i}`, "g", { chg20 }));
    expect(matrixFigures(list, "chg20").dispersion).toBeNull();
  });

  it("has no concentration without gains", () => {
    expect(matrixFigures([asset("A", "g", { chg20: -1 })], "chg20").concentration).toBeNull();
  });
});

describe("relative-strength grid", () => {
  it("is the ratio of the two 20-day changes", () => {
    expect(relativeChange(26, 0)).toBeCloseTo(26, 9);
    expect(relativeChange(0, 26)).toBeCloseTo(-20.634920634920636, 9);
    expect(relativeChange(null, 10)).toBeCloseTo(-9.0909, 3);
  });

  it("leaves out keys the board lacks", () => {
    const board = ["SPX", "CSI300", "XAU", "COPPER", "DXY", "OTHER"].map((k) => asset(k, "g"));
    const grid = flowGrid(board);
    expect(keys(grid.members)).toEqual(["SPX", "CSI300", "XAU", "COPPER", "DXY"]);
    expect(grid.cells[0]![0]).toBeNull();
  });

  it("finds the strongest, its reverse as the weakest, and the next weakest", () => {
    const changes: Record<string, number> = {
      SPX: 26,
      CSI300: 5,
      HSI: 3,
      XAU: 10,
      COPPER: -2,
      WTI: -8,
      DXY: 0,
    };
    const grid = flowGrid(Object.entries(changes).map(([k, chg20]) => asset(k, "g", { chg20 })));
    expect([grid.strongest?.row.key, grid.strongest?.col.key]).toEqual(["SPX", "WTI"]);
    expect([grid.weakest?.row.key, grid.weakest?.col.key]).toEqual(["WTI", "SPX"]);
    expect(grid.weakestIsReverse).toBe(true);
    expect([grid.secondWeakest?.row.key, grid.secondWeakest?.col.key]).toEqual(["COPPER", "SPX"]);
    expect(grid.scale).toBeCloseTo(relativeChange(26, -8), 9);
  });
});

describe("rebased comparison", () => {
  const bars = (closes: number[]): DailyBar[] =>
    closes.map((c, i) => ({ d: `2025-01-${i + 1}`, o: c, h: c, l: c, c }));

  it.each<[string, number[], number, number[]]>([
    ["from the first close", [50, 75, 25], 120, [100, 150, 50]],
    ["over the last bars", [1, 2, 4, 8], 2, [100, 200]],
    ["a zero base counts as 1", [0, 2], 120, [0, 200]],
  ])("%s", (_name, closes, count, want) => expect(rebase(bars(closes), count)).toEqual(want));

  it("rebases 300 and 80 bars over 120 and 80", () => {
    const long = rebase(bars(Array.from({ length: 300 }, (_, i) => i + 1)));
    expect([long.length, long[0]]).toEqual([120, 100]);
    expect(rebase(bars(Array.from({ length: 80 }, (_, i) => i + 1))).length).toBe(80);
  });

  const peers = [asset("A", "g"), asset("B", "g"), asset("C", "g")];
  it.each<[string, string, string | null, string]>([
    ["the chosen peer", "A", "C", "C"],
    ["the first other when none is chosen", "A", null, "B"],
    ["the first other when the chosen one became current", "B", "B", "A"],
  ])("compares with %s", (_name, current, chosen, want) =>
    expect(
      comparisonAsset(
        peers.find((p) => p.key === current)!,
        peers,
        chosen,
      ).key,
    ).toBe(want),
  );

  it("compares a lone asset with itself", () => {
    const lone = asset("A", "g");
    expect(comparisonAsset(lone, [lone], null)).toBe(lone);
  });
});
