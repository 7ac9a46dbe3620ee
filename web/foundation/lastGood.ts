import { failureOf } from "./connection";

/** What a page holds of one read: the value it shows and whether that is still the latest. */
export interface Held<T> {
  value: T;
  /** True when the last read failed: the value is older than it looks, or a stand-in. */
  stale: boolean;
  /** When the value shown was read from the engine, ms since the epoch; null: never. */
  at: number | null;
}

/**
 * The next value to show after a read. Once the engine has answered, a failed read keeps that
 * answer (marked stale) instead of the read's stand-in: sample or empty data must never replace
 * what the user was looking at.
 */
export function keepLastGood<T>(held: Held<T> | null, next: T, now = Date.now()): Held<T> {
  if (failureOf(next) === null) return { value: next, stale: false, at: now };
  if (held && held.at !== null) return { ...held, stale: true };
  return { value: next, stale: true, at: null };
}
