import { render } from "@testing-library/react";
import * as v from "valibot";

import { PaperReport } from "../../foundation/replies";
import { FillsCard, initialFilters } from "./FillsCard";

it("the per-symbol view draws only the newest report's symbols when a report repeats one", () => {
  const report = (...symbols: string[]) =>
    v.parse(PaperReport, {
      by_symbol: symbols.map((symbol) => ({ symbol, instrument: "option", closed_trades: 1 })),
    });
  const card = (r: PaperReport) => (
    <FillsCard
      report={r}
      loading={false}
      filters={{ ...initialFilters, view: "bysymbol" }}
      onFilters={() => {}}
    />
  );
  const { container, rerender } = render(card(report("au2608C600", "au2608C600")));
  rerender(card(report("ag2608C8000")));
  const symbols = [...container.querySelectorAll("tbody tr")].map(
    (tr) => tr.firstChild?.textContent,
  );
  expect(symbols).toEqual(["ag2608C8000"]);
});
