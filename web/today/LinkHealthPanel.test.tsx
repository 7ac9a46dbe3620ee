import { render, screen } from "@testing-library/react";

import type { FeedHealth, HealthReport, RuleChain } from "../foundation/records";
import { LinkHealthPanel } from "./LinkHealthPanel";

const feed = (name: string) => ({ name, connected: true }) as FeedHealth;
const chain = (rule_id: string, symbol: string) =>
  ({ rule_id, symbol, phase: "armed", cooldown_until: null }) as RuleChain;
const health = (feeds: string[]) =>
  ({ live: true, feeds: feeds.map(feed), symbols: [] }) as unknown as HealthReport;

// The engine repeats a name, or leaves it empty on several entries; the next read lists them anew.
it("shows only the newest report's rows and chains", () => {
  const view = render(
    <LinkHealthPanel
      health={health(["甲", "甲", "", ""])}
      chains={[chain("r", "X"), chain("r", "X"), chain("q", ""), chain("q", "")]}
    />,
  );
  view.rerender(<LinkHealthPanel health={health(["乙", "甲"])} chains={[chain("r", "Y")]} />);
  const rows = screen.getAllByTestId("today.links.row").map((row) => row.textContent);
  expect(rows).toEqual(["乙 合约正常", "甲 合约正常"]);
  expect(screen.getByTestId("today.links").textContent).toMatch(/规则链路（当下状态）已布防Y$/);
});
