import type { NewsSource } from "../foundation/records";
import type { Tone } from "../foundation/theme";

/**
 * The sum of counts; null when one of them is unknown, as the sum then is too, and when the sum
 * is too large to hold.
 */
export function totalOf(counts: readonly (number | null)[]): number | null {
  let sum = 0;
  for (const n of counts) {
    if (n === null) return null;
    sum += n;
  }
  return Number.isFinite(sum) ? sum : null;
}

/** Sources sorted by how far this round's figures can be trusted; lists keep the input order. */
export interface SourceHealthClasses {
  /** Failed this round. */
  down: NewsSource[];
  /** Not fetched by this engine process and no earlier success. */
  never: NewsSource[];
  /** Reachable, but the figures are carried over from the last run. */
  carry: NewsSource[];
  /** The rest: fetched this round. */
  fine: number;
}

export function classifySourceHealth(sources: readonly NewsSource[]): SourceHealthClasses {
  const classes: SourceHealthClasses = { down: [], never: [], carry: [], fine: 0 };
  for (const source of sources) {
    if (!source.ok && !source.stale) classes.down.push(source);
    else if (!source.ok) classes.never.push(source);
    else if (source.stale) classes.carry.push(source);
    else classes.fine += 1;
  }
  return classes;
}

export interface SourceHealthLine {
  tone: Tone;
  text: string;
}

/** The one-line verdict under the Today page's news brief; null without sources. */
export function sourceHealthSummary(
  sources: readonly NewsSource[] | null | undefined,
): SourceHealthLine | null {
  if (!sources?.length) return null;
  const { down, never, carry, fine } = classifySourceHealth(sources);
  if (down.length > 0) {
    const streak = Math.max(...down.map((s) => s.fail_streak || 0));
    const names = down.map((s) => s.label).join("、");
    const run = streak > 0 ? `（连续 ${streak} 轮）` : "";
    return { tone: "up", text: `${names} 未抓到${run} · 其余 ${fine} 个源正常` };
  }
  const notRefreshed = never.length + carry.length;
  if (notRefreshed > 0) {
    return { tone: "warn", text: `${notRefreshed} 个源本轮没回源，数字来自上次运行` };
  }
  const fetched = totalOf(sources.map((s) => s.fetched)) ?? "—";
  return { tone: "ok", text: `${sources.length} 个源全通 · 本轮抓取 ${fetched} 条` };
}

export interface SourceBandVerdict extends SourceHealthLine {
  tint: { background: string; border: string } | null;
}

export function sourceBandVerdict(classes: SourceHealthClasses): SourceBandVerdict {
  if (classes.down.length > 0) {
    return {
      tone: "up",
      text: `${classes.down.length} 个源失败`,
      tint: { background: "rgba(245,71,92,0.07)", border: "rgba(245,71,92,0.2)" },
    };
  }
  const notRefreshed = classes.never.length + classes.carry.length;
  if (notRefreshed > 0) {
    return {
      tone: "warn",
      text: `${notRefreshed} 个源未回源`,
      tint: { background: "rgba(245,165,36,0.07)", border: "rgba(245,165,36,0.2)" },
    };
  }
  return { tone: "ok", text: "全部正常", tint: null };
}

export interface SourceBandFigures {
  /** null when a source gives no figure. */
  fetched: number | null;
  fresh: number | null;
  /** Shortest and longest fetch time of the round, in ms; null when none was measured. */
  durations: [number, number] | null;
}

export function sourceBandFigures(sources: readonly NewsSource[]): SourceBandFigures {
  const durations: number[] = [];
  for (const s of sources) {
    if (s.duration_ms !== null && s.duration_ms > 0) durations.push(s.duration_ms);
  }
  return {
    fetched: totalOf(sources.map((s) => s.fetched)),
    fresh: totalOf(sources.map((s) => s.fresh)),
    durations: durations.length ? [Math.min(...durations), Math.max(...durations)] : null,
  };
}
