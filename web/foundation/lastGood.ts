import { failureOf, setAside } from "./connection";

/** What a page holds of one read: the value it shows and whether that is still the latest. */
export interface Held<T> {
  value: T;
  /** True when the last read failed: the value is older than it looks, or a stand-in. */
  stale: boolean;
  /** When the value shown was read from the engine, ms since the epoch; null: never. */
  at: number | null;
}

function hold<T>(held: Held<T> | null, next: T, failed: boolean, now: number): Held<T> {
  if (!failed) return { value: next, stale: false, at: now };
  if (held && held.at !== null) return { ...held, stale: true };
  return { value: next, stale: true, at: null };
}

/**
 * The next value to show after a read. Once the engine has answered, a failed read keeps that
 * answer (marked stale) instead of the read's stand-in: sample or empty data must never replace
 * what the user was looking at.
 */
export function keepLastGood<T>(held: Held<T> | null, next: T, now = Date.now()): Held<T> {
  const failed = failureOf(next) !== null;
  // Whatever stand-in is no longer on screen must not make the banner speak of sample data.
  if (failed && held && held.at !== null) setAside(next);
  else if (held && held.at === null && held.value !== next) setAside(held.value);
  return hold(held, next, failed, now);
}

/** What a page holds of a read whose query (filters, say) the user changes: with that query. */
export interface HeldFor<T> {
  query: string;
  held: Held<T>;
}

/**
 * `keepLastGood` for one query among several. A failed re-read of the same query keeps what was
 * shown; an answer read for another query is not this one's, so a failed read for a new query
 * shows its stand-in instead.
 */
export function keepLastGoodFor<T>(
  before: HeldFor<T> | null,
  query: string,
  next: T,
  now = Date.now(),
): HeldFor<T> {
  return { query, held: keepLastGood(before?.query === query ? before.held : null, next, now) };
}

/** The same for the reads that answer null when they fail. */
export function keepLastReply<T>(
  held: Held<T | null> | null,
  next: T | null,
  now = Date.now(),
): Held<T | null> {
  return hold(held, next, next === null, now);
}

/** When the engine answered what is shown, while a later read has failed; else null. */
export function staleSince(held: Held<unknown> | null | undefined): number | null {
  return held?.stale ? held.at : null;
}
