import { render, screen } from "@testing-library/react";

import type { SpreadPair } from "../../foundation/replies";
import { SpreadDetail } from "./SpreadDetail";

globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const pair = (id: string, chg20: number, chg_unit: string): SpreadPair => ({
  id,
  name: id,
  aname: "A",
  bname: "B",
  kind: chg_unit === "%" ? "ratio" : "spread",
  note: "",
  stats: {
    cur: 1,
    chg1: 0,
    chg20,
    chg_unit,
    days: 250,
    mean: 1,
    sd: 0.1,
    pct: 50,
    min: 0.9,
    max: 1.1,
  },
  bars: [],
  ma5: [],
  ma10: [],
  ma20: [],
});

const rankOf = (pairs: SpreadPair[]) => {
  render(
    <SpreadDetail
      pair={pairs[0]!}
      pairs={pairs}
      read="answered"
      view="rank"
      onView={() => {}}
      defs={[]}
      source="builtin"
      catalog={[]}
      saving={false}
      error=""
      onEdit={() => {}}
      onRestore={() => {}}
    />,
  );
  return screen.getByTestId("market.spreadRank");
};

describe("spread ranking", () => {
  it("ranks and scales changes in per cent and in yuan each within their own unit", () => {
    const pairs = [
      pair("金银比", 2, "%"),
      pair("原油-燃油", 300, "元"),
      pair("铜铝比", -4, "%"),
      pair("螺纹-热卷", -100, "元"),
    ];
    const rank = rankOf(pairs);
    const text = rank.textContent!;
    const order = pairs.map((p) => p.name).sort((a, b) => text.indexOf(a) - text.indexOf(b));
    expect(order).toEqual(["金银比", "铜铝比", "原油-燃油", "螺纹-热卷"]);
    // The largest change of each unit fills half the track.
    const bars = [...rank.querySelectorAll<HTMLElement>("[data-testid='market.rankBar']")];
    expect(bars.map((b) => b.style.width)).toEqual(["25%", "50%", "50%", "16.666666666666664%"]);
  });

  it("shows a percentile too large to print as a dash", () => {
    const big = pair("金银比", 2, "%");
    const rank = rankOf([{ ...big, stats: { ...big.stats!, pct: 1e21 } }]);
    expect(rank.textContent).toBe("金银比+2.00%--");
  });
});
