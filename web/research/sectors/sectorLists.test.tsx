import { render } from "@testing-library/react";
import type { ReactElement } from "react";

import { fixBoxSizes } from "../market/fixedBoxes.testing";
import type { MomentumSector } from "./momentum";
import { SectorMomentumDetail } from "./SectorMomentumDetail";
import { SectorRail } from "./SectorRail";
import { SectorRankList } from "./SectorRankList";

fixBoxSizes();

/** An id (a sector's, or a member's key), a name and a 20-day change, distinct in each row. */
type Rows = [id: string, name: string, chg20: number][];

const sector = (id: string, name: string, chg20: number, members: Rows = []): MomentumSector => ({
  id,
  name,
  members: members.map(([key, name, chg]) => ({ key, name, chg20: chg, curve: [100, 100 + chg] })),
  winners: 0,
  chg20,
  chg20Avg: chg20,
  oiChg5: null,
  oiChg20: null,
  turnover20: null,
  agg: [100, 100 + chg20],
  dates: ["2026-12-15", "2026-12-16"],
});
const sectors = (rows: Rows) => rows.map(([id, name, chg]) => sector(id, name, chg));
const board = (members: Rows) => sector("metals", "有色", 1, members);

const detail = (s: MomentumSector) => (
  <SectorMomentumDetail sector={s} sectors={[s]} read="answered" view="overlay" onView={() => {}} />
);
const byTestId = (testId: string) => (root: HTMLElement) => [
  ...root.querySelectorAll(`[data-testid='${testId}']`),
];
const texts = (els: Element[]) => els.map((el) => el.textContent);

const sectorIds: [Rows, Rows] = [
  [
    ["ferrous", "甲一", 3],
    ["ferrous", "甲二", 2],
    ["energy", "甲三", 1],
  ],
  [
    ["energy", "乙一", 8],
    ["ferrous", "乙二", 7],
    ["grains", "乙三", 6],
    ["ferrous", "乙四", 5],
  ],
];
const memberKeys: [Rows, Rows] = [
  [
    ["cu", "甲一", 3],
    ["cu", "甲二", 2],
    ["al", "甲三", 1],
  ],
  [
    ["al", "乙一", 8],
    ["", "乙二", 7],
    ["zn", "乙三", 6],
    ["", "乙四", 5],
  ],
];

// Each reply repeats an id (or leaves it empty on several rows), and the next orders them anew.
// What is on screen after the update must be what the newest reply alone draws.
it.each<[string, (rows: Rows) => ReactElement, (root: HTMLElement) => unknown[], [Rows, Rows]]>([
  [
    "the rail's sectors",
    (rows) => (
      <SectorRail
        sectors={sectors(rows)}
        current={null}
        error={undefined}
        read="answered"
        onSelect={() => {}}
      />
    ),
    (root) => byTestId("market.sectorRow")(root).map((row) => row.firstElementChild?.textContent),
    sectorIds,
  ],
  [
    "the ranking's sectors",
    (rows) => <SectorRankList sectors={sectors(rows)} current={null} />,
    (root) => texts([...byTestId("market.sectorRank")(root)[0]!.children]),
    sectorIds,
  ],
  [
    "the legend's members",
    (rows) => detail(board(rows)),
    (root) => texts([...byTestId("market.sectorLegend")(root)[0]!.children].slice(0, -1)),
    memberKeys,
  ],
  [
    "the overlay's member lines",
    (rows) => detail(board(rows)),
    (root) =>
      [...root.querySelectorAll("svg path")]
        .slice(0, -1)
        .map((path) => `${path.getAttribute("stroke")} ${path.getAttribute("d")}`),
    memberKeys,
  ],
])("%s: only the newest reply's rows are drawn when an id repeats", (_name, draw, read, lists) => {
  const [first, next] = lists;
  const view = render(draw(first));
  expect(read(view.container)).toHaveLength(first.length);
  view.rerender(draw(next));
  const fresh = render(draw(next));
  expect(read(fresh.container)).toHaveLength(next.length);
  expect(read(view.container)).toEqual(read(fresh.container));
});

it.each<[number | null, string]>([
  [12.34, "12.3"],
  [null, "--"],
  [1e21, "--"],
  [-3e300, "--"],
])("a sector's turnover of %s reads %s", (turnover20, want) => {
  const { getByText } = render(detail({ ...board([]), turnover20 }));
  const cell = getByText("日均成交额").parentElement!;
  expect(cell.textContent).toBe(`日均成交额${want}${want} 亿元 · 近 20 日`);
});
