import { failureStatus, refusalText as engineText, type Outcome } from "../foundation/connection";

/**
 * A write's outcome: success, or the HTTP status it was refused with (null: no answer) and the
 * engine's own words when it gave any.
 */
export type WriteOutcome = { ok: true } | { ok: false; status: number | null; error?: string };

export function outcomeOf(sent: Outcome<unknown>): WriteOutcome {
  if (sent.ok) return { ok: true };
  const error = engineText(sent.failure);
  return { ok: false, status: failureStatus(sent.failure), ...(error !== null && { error }) };
}

/**
 * The text of a failed write: the one for its status, else the engine's own words, else the
 * generic one (also for an accepted write that lacked what the page needed).
 */
export function refusalText(
  texts: Readonly<Record<number, string>>,
  fallback: string,
  outcome: WriteOutcome,
): string {
  if (outcome.ok) return fallback;
  return (outcome.status !== null && texts[outcome.status]) || outcome.error || fallback;
}
