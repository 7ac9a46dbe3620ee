import { render, screen } from "@testing-library/react";

import type { MacroBoard } from "../../foundation/replies";
import { AssetRail } from "./AssetRail";
import { asset } from "./macroFixture";
import { groupByClass } from "./marketFrame";

type Rows = [key: string, name: string][];

const rail = (board: MacroBoard) => (
  <AssetRail groups={groupByClass(board)} current={null} onSelect={() => {}} />
);
const loaded = (rows: Rows): MacroBoard => ({
  assets: rows.map(([key, name]) => asset(key, "贵金属", { name })),
  missing: [],
  asof: "2026-12-16",
});
const missing = (rows: Rows): MacroBoard => ({
  assets: [],
  missing: rows.map(([key, name]) => ({ key, name, group: "贵金属", error: "超时" })),
  asof: "2026-12-16",
});
const names = (testId: string) => () =>
  screen.getAllByTestId(testId).map((row) => row.firstElementChild?.firstElementChild?.textContent);

// Each board repeats a key (or leaves it empty on several entries), and the next orders them anew.
it.each<[string, (rows: Rows) => MacroBoard, () => unknown[], Rows, Rows]>([
  [
    "loaded assets",
    loaded,
    names("market.assetRow"),
    [
      ["XAU", "甲一"],
      ["XAU", "甲二"],
      ["XAG", "甲三"],
    ],
    [
      ["XAG", "乙一"],
      ["XAU", "乙二"],
      ["XPT", "乙三"],
      ["XAU", "乙四"],
    ],
  ],
  [
    "missing entries, most without a key",
    missing,
    names("market.missingRow"),
    [
      ["", "甲一"],
      ["", "甲二"],
      ["XAG", "甲三"],
    ],
    [
      ["XAG", "乙一"],
      ["", "乙二"],
      ["", "乙三"],
      ["", "乙四"],
    ],
  ],
])(
  "%s: only the newest board's entries are drawn when a key repeats",
  (_name, board, read, first, next) => {
    const view = render(rail(board(first)));
    expect(read()).toEqual(first.map(([, name]) => name));
    view.rerender(rail(board(next)));
    expect(read()).toEqual(next.map(([, name]) => name));
  },
);
