// The engine-side alert and sizing preferences, shared with the phone client. The page reads them
// on first use and whenever it becomes visible again; there is no timer.
import { useSyncExternalStore } from "react";

import { api } from "../foundation/api";
import { decode, isPlainObject, sentFor, writeBack } from "../foundation/decode";
import { Prefs } from "../foundation/replies";
import { outcomeOf } from "./writeRefusal";

export interface PrefsStoreState {
  prefs: Prefs;
  /** The engine holds a saved copy; false means its defaults. */
  stored: boolean;
  /** The engine has answered at least once. */
  known: boolean;
  saving: boolean;
}

export const defaultPrefs: Readonly<Prefs> = Object.freeze({
  alert_scope: "all",
  alert_levels: ["high", "normal", "low"],
  quiet_hours: { enabled: false, start: "23:00", end: "07:30" },
  quiet_allow: "high",
  badge_mode: "unread",
  order_amount: null,
  max_total_premium_pct: null,
});

let state: PrefsStoreState = {
  prefs: structuredClone(defaultPrefs) as Prefs,
  stored: false,
  known: false,
  saving: false,
};
const listeners = new Set<() => void>();
let loading = false;
let syncing = false;
/** Saves the engine has taken so far: a load asked before the latest of them reads an older copy. */
let saves = 0;

function set(patch: Partial<PrefsStoreState>): void {
  state = { ...state, ...patch };
  listeners.forEach((l) => l());
}

export function getPrefsState(): PrefsStoreState {
  return state;
}

export async function loadPrefs(): Promise<void> {
  if (loading) return;
  loading = true;
  const savesBefore = saves;
  try {
    const reply = await api.prefs();
    // The engine may have read its copy for this load before a save that has answered since.
    if (saves !== savesBefore) return;
    if (reply !== null && isPlainObject(reply.prefs)) {
      set({ prefs: reply.prefs, stored: reply.stored === true, known: true });
    }
  } finally {
    loading = false;
  }
}

export const reloadPrefs = loadPrefs;

export async function savePrefsToEngine(prefs: Prefs): Promise<boolean> {
  set({ saving: true });
  // Fields the user left alone go back as the engine sent them, read or not.
  const body = writeBack(sentFor(state.prefs), state.prefs, prefs);
  const outcome = outcomeOf(await api.savePrefs(body));
  set({ saving: false });
  if (!outcome.ok) return false;
  saves += 1;
  // An answer without the stored copy still means it was stored: keep what was sent.
  const stored = outcome.data?.prefs;
  const kept = decode(Prefs, body);
  set({
    prefs: isPlainObject(stored) ? stored : kept.ok ? kept.value : prefs,
    stored: true,
    known: true,
  });
  return true;
}

function startPrefsSync(): void {
  if (syncing) return;
  syncing = true;
  void loadPrefs();
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") void loadPrefs();
  });
}

export function subscribePrefs(listener: () => void): () => void {
  startPrefsSync();
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function usePrefs(): PrefsStoreState {
  return useSyncExternalStore(subscribePrefs, getPrefsState, getPrefsState);
}
