import { cooldownLeft, type RuleChain } from "../../foundation/records";

export const atTrigger = (c: RuleChain): boolean =>
  c.phase === "fired" || (c.chain_len > 0 && c.stage >= c.chain_len);

export const isCooling = (c: RuleChain): boolean => cooldownLeft(c) > 0;

export const shortSymbolName = (symbol: string): string => symbol.split(".").pop() ?? symbol;

/** Distinct symbols of the chains at the trigger stage, in chain order. */
export function triggerSymbols(chains: readonly RuleChain[]): string[] {
  return [...new Set(chains.filter(atTrigger).map((c) => c.symbol))];
}

const collator = new Intl.Collator("zh-CN");

/** Trigger stage first, then cooling chains, then the rest; each group by symbol. */
export function orderChains(chains: readonly RuleChain[], query: string): RuleChain[] {
  const q = query.trim().toUpperCase();
  const group = (c: RuleChain) => (atTrigger(c) ? 0 : isCooling(c) ? 1 : 2);
  return chains
    .filter((c) => !q || c.symbol.toUpperCase().includes(q) || c.rule_id.toUpperCase().includes(q))
    .sort((a, b) => group(a) - group(b) || collator.compare(a.symbol, b.symbol));
}

export const stageNames = ["趋势", "回调", "扳机"] as const;
export const stageName = (k: number): string => stageNames[k] ?? `第${k + 1}段`;
