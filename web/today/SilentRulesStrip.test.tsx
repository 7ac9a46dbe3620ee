import { render, screen } from "@testing-library/react";

import type { EngineStatus } from "../foundation/records";
import { SilentRulesStrip } from "./SilentRulesStrip";

const beat = (rules: [string, string][]): EngineStatus => ({
  alive: true,
  last_beat: 0,
  enabled_rules: 1,
  silent_rules: rules.map(([rule_id, symbol]) => ({
    rule_id,
    symbol,
    last_fired_at: null,
    quiet_h: 5,
    note: "",
  })),
});

// The engine repeats a rule, or leaves the symbol empty on several; the next poll lists them anew.
it("shows only the newest status's silent rules", () => {
  const view = render(
    <SilentRulesStrip
      beat={beat([
        ["r", "X"],
        ["r", "X"],
        ["q", ""],
        ["q", ""],
      ])}
    />,
  );
  view.rerender(<SilentRulesStrip beat={beat([["p", "Z"]])} />);
  expect(screen.getAllByText("静默")).toHaveLength(1);
  expect(screen.getByText("p · Z")).toBeTruthy();
});
