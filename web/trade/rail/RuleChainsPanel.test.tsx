import { fireEvent, render, screen } from "@testing-library/react";
import * as v from "valibot";

import { RuleChain } from "../../foundation/records";
import { RuleChainsPanel } from "./RuleChainsPanel";

it("filtering a list that repeats a chain leaves no row of the unfiltered list behind", () => {
  const chain = (symbol: string, rule_id: string) =>
    v.parse(RuleChain, { symbol, rule_id, phase: "idle" });
  const chains = [
    chain("CN.SHFE.au2608", "ma_cross"),
    chain("CN.SHFE.au2608", "ma_cross"),
    chain("CN.INE.sc2612", "breakout"),
  ];
  render(<RuleChainsPanel chains={chains} onFocus={() => {}} />);
  fireEvent.click(screen.getByRole("button", { name: "全部" }));
  const input = screen.getByPlaceholderText("搜标的或规则，例如 MA701 / breakout");
  const shown = () => screen.queryAllByText(/ma_cross|breakout/).map((e) => e.textContent);
  fireEvent.change(input, { target: { value: "ma_" } });
  expect(shown()).toEqual(["ma_cross", "ma_cross"]);
  fireEvent.change(input, { target: { value: "sc" } });
  expect(shown()).toEqual(["breakout"]);
});
