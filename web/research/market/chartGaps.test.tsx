import { render } from "@testing-library/react";
import type { ReactElement } from "react";

import type { CommoditySector, DailyBar } from "../../foundation/replies";
import { SvgKline } from "../kline/SvgKline";
import { readSector } from "../sectors/momentum";
import { SectorOverlayChart } from "../sectors/SectorOverlayChart";
import { NormalizedChart } from "../strength/NormalizedCompare";
import { fixBoxSizes } from "./fixedBoxes.testing";
import { Sparkline } from "./Sparkline";

fixBoxSizes();

type Point = [number, number];

/** The runs of points a line element draws: a path breaks at every "M", a polyline never. */
function runs(el: Element): Point[][] {
  const text = el.getAttribute("d") ?? el.getAttribute("points") ?? "";
  const pieces = el.tagName === "path" ? text.split("M").filter(Boolean) : [text];
  return pieces.map((piece) =>
    piece
      .split(/[\sL]+/)
      .filter(Boolean)
      .map((pair) => pair.split(",").map(Number) as Point),
  );
}

const lines = (container: HTMLElement) =>
  [...container.querySelectorAll("path, polyline")].filter(
    (el) => el.getAttribute("fill") === "none",
  );

const bar = (d: string, c: number | null): DailyBar => ({ d, o: c, h: c, l: c, c });

const sector = (curve: (number | null)[], agg: (number | null)[]): CommoditySector => ({
  id: "s",
  name: "能化",
  members: [{ key: "A", name: "甲", chg20: 3, curve: curve as number[] }],
  agg,
  dates: curve.map((_, i) => `2026-12-0${i + 1}`),
});

// Overlay charts: x of point i of 4 is 8 + i / 3 × (400 − axis − 8).
const overlayX = (i: number, axis: number) => 8 + (i / 3) * (400 - axis - 8);

describe("a missing point breaks the line and keeps later points at their own dates", () => {
  it.each<[string, ReactElement, number, Point[][] | null]>([
    [
      "sparkline",
      <Sparkline values={[1, null as unknown as number, 3, 2]} up />,
      0,
      [
        [[0, 18]],
        [
          [29.3, 2],
          [44, 10],
        ],
      ],
    ],
    [
      "sector member curve",
      <SectorOverlayChart
        sector={readSector(sector([100, null, 104, 102], [100, 101, 102, 103]))}
      />,
      0,
      null,
    ],
    [
      "sector mean curve",
      <SectorOverlayChart
        sector={readSector(sector([100, 101, 104, 102], [100, null, 102, 101]))}
      />,
      1,
      null,
    ],
    [
      "rebased comparison",
      <NormalizedChart
        current={[100, null as unknown as number, 104, 102]}
        other={[100, 101, 102, 103]}
        currentLabel="甲"
        otherLabel="乙"
      />,
      1,
      null,
    ],
  ])("%s", (_name, chart, index, want) => {
    const { container } = render(chart);
    const line = lines(container)[index]!;
    const got = runs(line);
    if (want) {
      expect(got.map((run) => run.map(([x, y]) => [Math.round(x * 10) / 10, y]))).toEqual(want);
      return;
    }
    expect(got.map((run) => run.length)).toEqual([1, 2]);
    const axis = container.textContent!.includes("首日") ? 48 : 46;
    expect(got[1]![0]![0]).toBeCloseTo(overlayX(2, axis), 0);
    expect(got[1]![1]![0]).toBeCloseTo(overlayX(3, axis), 0);
  });

  it("K-line: a bar without prices is left out of the candles and of the price axis", () => {
    const bars = [bar("2026-12-01", 100), bar("2026-12-02", null), bar("2026-12-03", 102)];
    const { container } = render(<SvgKline bars={bars} />);
    expect(container.querySelectorAll("rect[stroke='none']")).toHaveLength(2);
    const labels = [...container.querySelectorAll("text")].map((t) => t.textContent ?? "");
    // Axis labels and the last-price tag stay near the real prices, never at 0.
    const prices = labels.filter((t) => /^\d[\d,]*\.\d\d$/.test(t)).map((t) => Number(t));
    expect(Math.min(...prices)).toBeGreaterThan(99);
    expect(prices).toContain(102);
  });

  it.each<[string, number[], string[]]>([
    ["a normal range", [100, 104, 110, 106], ["99", "102", "105", "108", "111"]],
    ["values of 1e21 and more", [2e21, 3e21, 4e21, 3e21], ["--", "--", "--", "--", "--"]],
  ])("overlay axis: %s", (_name, curve, want) => {
    const { container } = render(<SectorOverlayChart sector={readSector(sector(curve, []))} />);
    const labels = [...container.querySelectorAll("text")].map((t) => t.textContent);
    expect(labels).toEqual(want);
  });
});
