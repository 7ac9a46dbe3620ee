import { render, screen } from "@testing-library/react";

import { asset } from "../market/macroFixture";
import { CrossAssetMatrix } from "./CrossAssetMatrix";

type Rows = [key: string, name: string][];

const assets = (rows: Rows) => rows.map(([key, name]) => asset(key, "贵金属", { name }));
const matrix = (rows: Rows) => (
  <CrossAssetMatrix assets={assets(rows)} current={null} onPick={() => {}} />
);
const names = () =>
  screen.getAllByTestId("market.matrixRow").map((row) => row.querySelector("td")?.textContent);

// The engine repeats a key, or leaves it empty on several assets; the next board orders them anew.
it("draws only the newest board's assets when a key repeats", () => {
  const first: Rows = [
    ["XAU", "甲一"],
    ["XAU", "甲二"],
    ["", "甲三"],
    ["", "甲四"],
  ];
  const next: Rows = [
    ["", "乙一"],
    ["XAU", "乙二"],
    ["XAG", "乙三"],
    ["XAU", "乙四"],
    ["", "乙五"],
  ];
  const view = render(matrix(first));
  expect(names()).toEqual(first.map(([, name]) => name));
  view.rerender(matrix(next));
  expect(names()).toEqual(next.map(([, name]) => name));
});

it("shows -- for the dispersion and concentration that changes too large overflow", () => {
  const huge = ["XAU", "XAG", "SPX", "HSI"].map((key) => asset(key, "贵金属", { chg20: 1e308 }));
  render(<CrossAssetMatrix assets={huge} current={null} onPick={() => {}} />);
  const figures = screen.getByTestId("market.matrixFigures").textContent;
  expect(figures).toContain("分化度 -- 1 月收益标准差");
  expect(figures).toContain("头部集中 -- 前 3 名占全部正收益");
});
