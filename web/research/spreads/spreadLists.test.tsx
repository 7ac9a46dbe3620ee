import { render, screen } from "@testing-library/react";
import type { ReactElement } from "react";

import type { SpreadBoard, SpreadPair } from "../../foundation/replies";
import { SpreadDetail } from "./SpreadDetail";
import { SpreadRail } from "./SpreadRail";

globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const pair = ([id, name]: [string, string]): SpreadPair => ({
  id,
  name,
  aname: "A",
  bname: "B",
  kind: "ratio",
  note: "",
  stats: {
    cur: 1,
    chg1: 0,
    chg20: 0,
    chg_unit: "%",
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

const board = (over: Partial<SpreadBoard>): SpreadBoard => ({
  pairs: [],
  skipped: [],
  source: "user",
  ok: true,
  ...over,
});

const rail = (b: SpreadBoard) => (
  <SpreadRail
    board={b}
    read="answered"
    current={null}
    editorOpen={false}
    onSelect={() => {}}
    onOpenEditor={() => {}}
  />
);

const ranking = (pairs: SpreadPair[]) => (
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
  />
);

const railPairs = () =>
  screen
    .getAllByTestId("market.pairRow")
    .map((row) => row.firstElementChild?.firstElementChild?.textContent);
const skippedRows = () =>
  screen
    .getAllByText("跳过")
    .map((tag) => tag.parentElement?.firstElementChild?.firstElementChild?.textContent);
const rankedPairs = () =>
  [...screen.getByTestId("market.spreadRank").children].map(
    (row) => row.firstElementChild?.textContent,
  );

type Rows = [id: string, name: string][];

const pairIds: [Rows, Rows] = [
  [
    ["gs", "甲一"],
    ["gs", "甲二"],
    ["cu", "甲三"],
  ],
  [
    ["cu", "乙一"],
    ["gs", "乙二"],
    ["sc", "乙三"],
    ["gs", "乙四"],
  ],
];

// Each reply repeats an id (or leaves it empty on several rows), and the next orders them anew.
it.each<[string, (rows: Rows) => ReactElement, () => unknown[], [Rows, Rows]]>([
  ["the rail's pairs", (rows) => rail(board({ pairs: rows.map(pair) })), railPairs, pairIds],
  [
    "the rail's skipped rows, most without an id",
    (rows) => rail(board({ skipped: rows.map(([id, name]) => ({ id, name, why: "缺数据" })) })),
    skippedRows,
    [
      [
        ["", "甲一"],
        ["", "甲二"],
        ["x", "甲三"],
      ],
      [
        ["x", "乙一"],
        ["", "乙二"],
        ["", "乙三"],
        ["", "乙四"],
      ],
    ],
  ],
  ["the ranking", (rows) => ranking(rows.map(pair)), rankedPairs, pairIds],
])(
  "%s: only the newest board's rows are drawn when an id repeats",
  (_name, draw, names, [first, next]) => {
    const view = render(draw(first));
    expect(names()).toEqual(first.map(([, name]) => name));
    view.rerender(draw(next));
    expect(names()).toEqual(next.map(([, name]) => name));
  },
);
