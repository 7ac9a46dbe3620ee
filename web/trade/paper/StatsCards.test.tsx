import { render } from "@testing-library/react";
import * as v from "valibot";

import { PaperReport, RuleStats } from "../../foundation/replies";
import { RuleStatsCard, TradeStatsCard } from "./StatsCards";

it("the rule card draws only the newest report's rules when a report repeats a key", () => {
  const rows = (...ids: [string, string][]) =>
    ids.map(([key, rule_id]) => v.parse(RuleStats, { key, rule_id, closed_trades: 1 }));
  const { container, rerender } = render(
    <RuleStatsCard option={false} rows={rows(["a", "r1"], ["a", "r2"])} />,
  );
  rerender(<RuleStatsCard option={false} rows={rows(["b", "r3"])} />);
  const rules = [...container.querySelectorAll("tbody tr")].map((tr) => tr.firstChild?.textContent);
  expect(rules).toEqual(["r3 "]);
});

it.each([
  ["a stop rate as a whole percent", 0.254, "止损 25%"],
  ["none: where to look instead", null, "出场构成看下面"],
  ["one no percent can show: as none", 1e308, "出场构成看下面"],
  ["one a percent would print in exponent form: as none", 1e20, "出场构成看下面"],
])("the trade statistics draw %s", (_, stop_rate, want) => {
  const report = v.parse(PaperReport, { stats: { closed_trades: 4, target_rate: 0.5, stop_rate } });
  const { getByTestId } = render(<TradeStatsCard report={report} openPositions={0} />);
  expect(getByTestId("paper.stats").textContent).toContain(want);
});
