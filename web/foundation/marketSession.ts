import { useEffect, useReducer } from "react";

import { printable } from "./format";
import { loadApi } from "./lazyApi";
import type { MarketSession } from "./records";
import { ReadOrder } from "./readOrder";
import { createStore } from "./store";

/** What the pill shows until the engine has answered once. */
export const unknownSession: Readonly<MarketSession> = Object.freeze({
  state: "unknown",
  label: "时段未知",
  scope: "commodity",
  note: "",
});

export const sessionPollMs = 30_000;
/** How often a pill redraws its countdown between replies. */
export const sessionRedrawMs = 15_000;

interface SessionReply {
  data: MarketSession | null;
  /** When the reply arrived, ms since the epoch. */
  at: number;
}

const current = createStore<SessionReply>({ data: null, at: 0 });
let started = false;

const reads = new ReadOrder();

export async function refreshSession(): Promise<void> {
  const ask = reads.ask();
  const { api } = await loadApi();
  const data = await api.session();
  // An earlier request answered after a later one tells an older state: the pill would show a
  // session that has ended, counting down from the wrong moment.
  if (!reads.take(ask)) return;
  current.set({ data, at: Date.now() });
}

/** Starts polling once per page; it then runs for the page's life. */
export function startSessionPolling(): void {
  if (started) return;
  started = true;
  void refreshSession();
  setInterval(() => void refreshSession(), sessionPollMs);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") void refreshSession();
  });
}

/** Seconds until the session changes, counted down from the reply's arrival; null when unknown. */
export function sessionRemaining(
  session: Pick<MarketSession, "next_change_in_s">,
  receivedAt: number,
  now: number,
): number | null {
  const left = session.next_change_in_s;
  // A wait whose hours print in exponent form ("2.7e+304:00") is no countdown a pill can show.
  if (left === undefined || left === null || !printable(left / 3600)) return null;
  return Math.max(0, Math.round(left - (now - receivedAt) / 1000));
}

export type MarketSessionView = MarketSession & { remaining: number | null };

export function useMarketSession(): MarketSessionView {
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    startSessionPolling();
    const stop = current.subscribe(redraw);
    const timer = setInterval(redraw, sessionRedrawMs);
    return () => {
      stop();
      clearInterval(timer);
    };
  }, []);
  const { data, at } = current.get();
  const session = data ?? unknownSession;
  return { ...session, remaining: data ? sessionRemaining(data, at, Date.now()) : null };
}

/** The pill's countdown: "不到 1 分", "25 分", "1:05"; "即将" once the time is up. */
export function formatCountdown(seconds: number | null): string {
  if (seconds === null) return "";
  if (seconds <= 0) return "即将";
  let hours = Math.floor(seconds / 3600);
  let minutes = Math.round((seconds - hours * 3600) / 60);
  if (hours > 0) {
    if (minutes === 60) {
      hours += 1;
      minutes = 0;
    }
    return `${hours}:${String(minutes).padStart(2, "0")}`;
  }
  return minutes === 0 ? "不到 1 分" : `${minutes} 分`;
}
