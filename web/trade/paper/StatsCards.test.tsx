import { render } from "@testing-library/react";
import * as v from "valibot";

import { RuleStats } from "../../foundation/replies";
import { RuleStatsCard } from "./StatsCards";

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
