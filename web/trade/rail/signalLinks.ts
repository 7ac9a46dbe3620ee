import type { Signal } from "../../foundation/records";

/** The AI page, asked why a signal fired. */
export function signalAskLink(
  s: Pick<Signal, "symbol" | "timeframe" | "rule_id" | "dedup_key">,
): string {
  const question = `为什么 ${s.symbol} 在 ${s.timeframe} 触发 ${s.rule_id}？\n\n信号 dedup_key：${s.dedup_key}`;
  return `/ai?q=${encodeURIComponent(question)}&scope=cross&sym=${encodeURIComponent(s.symbol)}&auto=1`;
}
