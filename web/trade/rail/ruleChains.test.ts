import type { RuleChain } from "../../foundation/records";
import { atTrigger, orderChains, stageName, triggerSymbols } from "./ruleChains";

const chain = (over: Partial<RuleChain>): RuleChain => ({
  symbol: "CN.X.a",
  rule_id: "r",
  phase: "idle",
  stage: 0,
  chain_len: 3,
  ttl_left: 0,
  ttl_bars: 12,
  armed_at: null,
  cooldown_until: null,
  cooldown_s: 0,
  last_fired_ts: null,
  steps: [],
  ...over,
});

it.each([
  [{ phase: "armed", stage: 3, chain_len: 3 }, true],
  [{ phase: "fired", stage: 1 }, true],
  [{ phase: "armed", stage: 2 }, false],
  [{ phase: "armed", stage: 5, chain_len: 0 }, false],
])("atTrigger(%o) is %s", (over, want) => {
  expect(atTrigger(chain(over))).toBe(want);
});

it("counts ten trigger symbols, first occurrence order", () => {
  const chains = Array.from({ length: 10 }, (_, i) => chain({ symbol: `S${i}`, phase: "fired" }));
  expect(triggerSymbols([...chains, chain({ symbol: "S0", phase: "fired" })])).toHaveLength(10);
});

it("orders trigger, cooling, then the rest, and filters case-insensitively", () => {
  const now = Date.now() / 1000;
  const chains = [
    chain({ symbol: "B", rule_id: "x" }),
    chain({ symbol: "C", cooldown_until: now + 600 }),
    chain({ symbol: "A", rule_id: "breakout" }),
    chain({ symbol: "D", phase: "fired" }),
  ];
  expect(orderChains(chains, "").map((c) => c.symbol)).toEqual(["D", "C", "A", "B"]);
  expect(orderChains(chains, " Break ").map((c) => c.symbol)).toEqual(["A"]);
});

it.each([
  [0, "趋势"],
  [2, "扳机"],
  [3, "第4段"],
])("segment %i is named %s", (k, want) => {
  expect(stageName(k)).toBe(want);
});
