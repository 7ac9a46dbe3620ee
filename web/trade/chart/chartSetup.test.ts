import type { IChartApi, IPaneApi, Time } from "lightweight-charts";

import { applyPaneHeights } from "./chartSetup";

/** A chart of `count` panes at the chart's default share that records every share it is given. */
function chartWithPanes(count: number) {
  const sets: [number, number][] = [];
  const panes = Array.from({ length: count }, (_, i) => {
    let share = 1;
    return {
      getStretchFactor: () => share,
      setStretchFactor: (next: number) => {
        share = next;
        sets.push([i, next]);
      },
    } as unknown as IPaneApi<Time>;
  });
  const chart = { panes: () => panes } as unknown as IChartApi;
  return { chart, sets };
}

describe("pane heights", () => {
  it.each([
    [1, []],
    [2, [[1, 0.22]]],
    [
      3,
      [
        [1, 0.18],
        [2, 0.34],
      ],
    ],
  ])("%i panes get their shares once: setting a share repaints the whole chart", (n, first) => {
    const { chart, sets } = chartWithPanes(n);
    applyPaneHeights(chart);
    expect(sets).toEqual(first);
    // A resize, or a pane added and removed again, applies them again.
    applyPaneHeights(chart);
    expect(sets).toEqual(first);
  });
});
