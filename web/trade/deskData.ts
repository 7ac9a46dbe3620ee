import { printable } from "../foundation/format";
import type { Bar, MetaInfo, RuleChain, Signal, TradeSnapshot } from "../foundation/records";
import type { SelectOption } from "../foundation/ui/Select";
import type { PosMark } from "./grid/MiniChart";

export const chartTimeframes = ["1m", "5m", "15m", "1h", "1d", "1w"] as const;
export const barsPerChart = 1500;

const collator = new Intl.Collator("zh-CN");

/** Watched symbols first, then outright contracts, then continuous ones; ties by uid. */
export function symbolOptions(meta: MetaInfo | null, chains: readonly RuleChain[]): SelectOption[] {
  if (!meta) return [];
  const watched = new Set(chains.map((c) => c.symbol));
  const rank = (s: MetaInfo["symbols"][number]) =>
    watched.has(s.uid) ? 0 : s.is_continuous ? 2 : 1;
  return [...meta.symbols]
    .sort((a, b) => rank(a) - rank(b) || collator.compare(a.uid, b.uid))
    .map((s) => {
      const hint = [
        s.is_continuous ? "主连" : "",
        chains.length > 0 && !watched.has(s.uid) ? "未订阅" : "",
      ]
        .filter(Boolean)
        .join(" · ");
      return { value: s.uid, label: `${s.code} · ${s.exchange}`, ...(hint && { hint }) };
    });
}

export function timeframeOptions(meta: MetaInfo | null): SelectOption[] {
  const offered = new Set(meta?.timeframes ?? []);
  const known = chartTimeframes.filter((tf) => offered.has(tf));
  const list = known.length > 0 ? known : chartTimeframes;
  return ["分时", ...list].map((tf) => ({ value: tf, label: tf }));
}

/** The first option position per underlying marks its entry, stop and target on the grid. */
export function positionMarks(snapshot: TradeSnapshot | null): Record<string, PosMark> {
  const marks: Record<string, PosMark> = {};
  for (const p of snapshot?.positions ?? []) {
    if (p.instrument !== "option" || !p.underlying || marks[p.underlying]) continue;
    const mark: PosMark = {};
    if (p.entry_underlying != null) mark.entry = p.entry_underlying;
    if (p.stop != null) mark.stop = p.stop;
    if (p.target != null) mark.target = p.target;
    marks[p.underlying] = mark;
  }
  return marks;
}

/** The newest signal's symbol when meta knows it, else the first outright contract, else any. */
export function initialSymbol(meta: MetaInfo, signals: readonly Signal[]): string {
  let newest: Signal | undefined;
  for (const s of signals) if (!newest || s.fired_at > newest.fired_at) newest = s;
  if (newest && meta.symbols.some((m) => m.uid === newest.symbol)) return newest.symbol;
  return (meta.symbols.find((m) => !m.is_continuous) ?? meta.symbols[0])?.uid ?? "";
}

export interface ChartRequest {
  timeframe: string;
  ma?: string;
  vma: string;
  ref_ma?: string;
  macd?: string;
}

/** What the chart asks the engine for in a view. */
export function chartRequest(view: string): ChartRequest {
  if (view === "分时") return { timeframe: "1m", vma: "20" };
  return {
    timeframe: view,
    ma: "5,20,60",
    vma: "20",
    ...(view === "5m" && { ref_ma: "1h:wma20,1d:wma20" }),
    macd: "12,26,9",
  };
}

/** A reply that matches this one redraws nothing. */
export function chartSignature(
  pair: string,
  bars: readonly { close_ts: number; close: number; volume?: number | null }[],
): string {
  const last = bars[bars.length - 1];
  return [pair, bars.length, last?.close_ts ?? "", last?.close ?? "", last?.volume ?? 0].join("|");
}

/** The neighbouring option, wrapping around at both ends. */
export function stepSymbol(
  options: readonly SelectOption[],
  current: string,
  step: 1 | -1,
): string | null {
  if (options.length < 2) return null;
  const i = options.findIndex((o) => o.value === current);
  if (i < 0) return null;
  return options[(i + step + options.length) % options.length]!.value;
}

/**
 * The change from the previous bar's close to the last one, in per cent with two decimals; empty
 * with fewer than two bars, and where no figure can show it (a previous close of 0, or one so far
 * below the last that the change overflows or prints in exponent form).
 */
export function lastChangeText(bars: readonly Bar[]): string {
  const last = bars[bars.length - 1];
  const prev = bars[bars.length - 2];
  if (!last || !prev) return "";
  const change = ((last.close - prev.close) / prev.close) * 100;
  return printable(change) ? `${change >= 0 ? "+" : ""}${change.toFixed(2)}%` : "";
}
