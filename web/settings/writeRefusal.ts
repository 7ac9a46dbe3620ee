import { failureStatus, refusalText as engineText, type Outcome } from "../foundation/connection";

/**
 * A write's outcome: success with the engine's reply (null: taken without a body), or the HTTP
 * status it was refused with (null: no answer, or a 2xx that said no) and the engine's own words
 * when it gave any.
 */
export type WriteOutcome<T = unknown> =
  { ok: true; data: T } | { ok: false; status: number | null; error?: string };

/**
 * A write's outcome. A 2xx reply in which the engine says it did not do the write (`ok` false)
 * is a refusal in the engine's words, not a success.
 */
export function outcomeOf<T extends { ok?: boolean; error?: string }>(
  sent: Outcome<T | null>,
): WriteOutcome<T | null> {
  if (sent.ok) {
    if (sent.data?.ok !== false) return { ok: true, data: sent.data };
    const error = sent.data.error?.trim();
    return { ok: false, status: null, ...(error && { error }) };
  }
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
