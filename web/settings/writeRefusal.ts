// The account and password writes resolve to null on any failure; the dialogs still need the
// HTTP status the engine refused them with. The request layer records each failure under its
// path with a message that begins with that status, so the status is read back from there.
import { apiErrors } from "../foundation/connection";

/** The status of the last refusal recorded for `path`, or null when none was answered. */
export function refusalStatus(path: string): number | null {
  const entry = apiErrors.get().find((e) => e.path === path);
  const match = entry && /^(\d{3})\b/.exec(entry.message);
  return match ? Number(match[1]) : null;
}

/** The text of a refusal: the one for its status, else the generic one. */
export function refusalText(
  texts: Readonly<Record<number, string>>,
  fallback: string,
  status: number | null,
): string {
  return (status !== null && texts[status]) || fallback;
}

// Paths as the engine client builds them, ids percent-encoded.
const seg = (value: string) => encodeURIComponent(value);
export const writePaths = {
  accounts: "/api/admin/users",
  account: (uid: string) => `/api/admin/users/${seg(uid)}`,
  capital: (uid: string) => `/api/admin/users/${seg(uid)}/capital`,
  myCapital: "/api/me/capital",
  myPassword: "/api/me/password",
} as const;

/** A write's outcome: success, or the HTTP status it was refused with (null: no answer). */
export type WriteOutcome = { ok: true } | { ok: false; status: number | null };

/** A write counts as done when it answered anything but null. */
export function outcomeOf(reply: unknown, path: string): WriteOutcome {
  return reply !== null ? { ok: true } : { ok: false, status: refusalStatus(path) };
}
