import { render, screen } from "@testing-library/react";

import type { FinancialComparison } from "../foundation/replies";
import { FinancialCompareTable } from "./FinancialCompareTable";

// Two metrics or periods of one reply may share a key; the next reply orders them differently.
const comparison = (
  name: string,
  metrics: [key: string, label: string][],
  periods: string[],
): FinancialComparison => ({
  companies: [
    {
      name,
      code: "600000",
      market: "SH",
      currency: "CNY",
      periods: Object.fromEntries(periods.map((p, i) => [p, { revenue: i + 1, roe: i + 1 }])),
      missing: [],
    },
  ],
  periods,
  metrics: metrics.map(([key, label]) => ({ key, label, unit: "%" })),
  basis: "合并报表",
  as_of: "2026-10-31",
  report_dates: [],
});

/** The first cell of each body row of each table: metric labels, then each trend's periods. */
const firstCells = () =>
  screen
    .getAllByRole("table")
    .map((table) =>
      [...table.querySelectorAll<HTMLTableRowElement>("tbody tr")].map(
        (r) => r.cells[0]?.textContent,
      ),
    );

it("shows only the rows of the newest comparison when the engine repeats a key", () => {
  const view = render(
    <FinancialCompareTable
      data={comparison(
        "甲",
        [
          ["roe", "甲一"],
          ["roe", "甲二"],
          ["revenue", "甲三"],
        ],
        ["2026Q3", "2026Q3", "2026Q2"],
      )}
    />,
  );
  expect(firstCells()).toEqual([
    ["甲一%", "甲二%", "甲三%"],
    ["2026Q3", "2026Q3", "2026Q2"],
  ]);
  view.rerender(
    <FinancialCompareTable
      data={comparison(
        "乙",
        [
          ["revenue", "乙一"],
          ["roe", "乙二"],
          ["net_margin", "乙三"],
          ["roe", "乙四"],
        ],
        ["2026Q2", "2026Q3", "2026Q1", "2026Q3"],
      )}
    />,
  );
  expect(firstCells()).toEqual([
    ["乙一%", "乙二%", "乙三%", "乙四%"],
    ["2026Q2", "2026Q3", "2026Q1", "2026Q3"],
  ]);
});
