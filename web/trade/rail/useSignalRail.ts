import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { failureOf, setAside } from "../../foundation/connection";
import { sentId } from "../../foundation/decode";
import type { Signal, SignalPage } from "../../foundation/records";
import { dateRangeFor } from "./signalRange";

export const signalsPageSize = 200;
const railRefreshMs = 30_000;

export interface RailFilters {
  rule: string;
  symbol: string;
  preset: string;
  startDay: string;
  endDay: string;
}

export const defaultRailFilters: RailFilters = {
  rule: "",
  symbol: "",
  preset: "1",
  startDay: "",
  endDay: "",
};

const firedAt = (s: Signal): number => s.fired_at ?? Number.NEGATIVE_INFINITY;

/** Newest first by firing time; equal times fall back to the key so a reload never reshuffles. */
function newerFirst(a: Signal, b: Signal): number {
  const diff = firedAt(b) - firedAt(a);
  if (diff !== 0 && !Number.isNaN(diff)) return diff;
  return a.dedup_key < b.dedup_key ? -1 : a.dedup_key > b.dedup_key ? 1 : 0;
}

/**
 * The signals of one or more pages, each once, newest first. The engine may list a page in either
 * order, so the order is taken from `fired_at`, never from the list; a signal already held keeps
 * its held copy (it may carry a read mark set here).
 */
export function mergeSignals(...lists: readonly (readonly Signal[])[]): Signal[] {
  const byKey = new Map<string, Signal>();
  for (const list of lists)
    for (const s of list) if (!byKey.has(s.dedup_key)) byKey.set(s.dedup_key, s);
  return [...byKey.values()].sort(newerFirst);
}

/** A page as the rail holds it: its signals newest first. */
export const orderedPage = (page: SignalPage): SignalPage => ({
  ...page,
  signals: mergeSignals(page.signals),
});

/** An older page joins the held signals; every other field comes from the older page. */
export function mergeOlderPage(held: SignalPage, older: SignalPage): SignalPage {
  return { ...older, signals: mergeSignals(held.signals, older.signals) };
}

/** The held page after a signal was opened: read at once, the unread count one lower. */
export function markReadLocally(page: SignalPage, key: string): SignalPage {
  return {
    ...page,
    // A count the engine did not give stays unknown.
    unread: page.unread == null ? null : Math.max(0, page.unread - 1),
    signals: page.signals.map((s) => (s.dedup_key === key ? { ...s, read: true } : s)),
  };
}

export interface SignalRail {
  filters: RailFilters;
  setFilters: (patch: Partial<RailFilters>) => void;
  page: SignalPage | null;
  setPage: (page: SignalPage) => void;
  replacing: boolean;
  loadingOlder: boolean;
  loadFirstPage: () => void;
  loadOlder: () => void;
  markAllRead: () => Promise<void>;
  markRead: (signal: Signal) => void;
  /** The held page's offset is 0, so automatic reloads apply. */
  onFirstPage: () => boolean;
}

export function useSignalRail(): SignalRail {
  const [filters, setFilterState] = useState(defaultRailFilters);
  const [page, setPageState] = useState<SignalPage | null>(null);
  const [replacing, setReplacing] = useState(false);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const filtersRef = useRef(filters);
  filtersRef.current = filters;
  const pageRef = useRef(page);
  pageRef.current = page;
  // Every replacing load starts a new generation; a reply of an older one is dropped, so a slow
  // reply under the old filters never overwrites the newer list.
  const generation = useRef(0);
  // Replacing loads may overlap (a filter change during a poll); the flag drops with the last.
  const replacingLoads = useRef(0);
  // A page handed in was asked for before it arrived: a reload begun meanwhile (a signal event
  // during the desk's first read) may know of newer signals, so it is asked again afterwards.
  const reloadedSinceHandIn = useRef(false);
  // The filters of the engine's page on screen; null while the rail shows a stand-in.
  const engineFilters = useRef<RailFilters | null>(null);

  // Signals the user opened here. A read the engine answered before it heard of the mark lists
  // them unread: they are kept read, so the mark does not come undone on screen.
  const openedHere = useRef(new Set<string>());
  const keepReadMarks = useCallback((page: SignalPage): SignalPage => {
    let out = page;
    for (const s of page.signals) {
      if (!s.read && openedHere.current.has(s.dedup_key)) out = markReadLocally(out, s.dedup_key);
    }
    return out;
  }, []);

  const load = useCallback(
    async (offset: number, mode: "replace" | "prepend") => {
      const f = filtersRef.current;
      const [since, until] = dateRangeFor(f.preset, f.startDay, f.endDay);
      const replace = mode === "replace";
      const gen = replace ? ++generation.current : generation.current;
      if (replace) {
        replacingLoads.current++;
        reloadedSinceHandIn.current = true;
      }
      (replace ? setReplacing : setLoadingOlder)(true);
      try {
        const reply = await api.signals(signalsPageSize, {
          offset,
          rule_id: f.rule,
          symbol: f.symbol,
          since,
          until,
        });
        if (gen !== generation.current) return;
        const held = pageRef.current;
        // A failed read hands out sample signals. Once the engine has filled the rail, they never
        // join its signals or replace them while the filters are the same: the rail keeps them.
        if (failureOf(reply) !== null && held && (!replace || engineFilters.current === f)) {
          setAside(reply);
          return;
        }
        if (replace || offset === 0) engineFilters.current = failureOf(reply) === null ? f : null;
        // A page that does not say where it starts is the one asked for.
        const answered = reply.offset === null ? { ...reply, offset } : reply;
        const next = keepReadMarks(
          replace || offset === 0 || !held ? orderedPage(answered) : mergeOlderPage(held, answered),
        );
        pageRef.current = next;
        setPageState(next);
      } finally {
        if (!replace) setLoadingOlder(false);
        else if (--replacingLoads.current === 0) setReplacing(false);
      }
    },
    [keepReadMarks],
  );

  const loadFirstPage = useCallback(() => void load(0, "replace"), [load]);
  const setPage = useCallback(
    (page: SignalPage) => {
      generation.current++;
      engineFilters.current = failureOf(page) === null ? filtersRef.current : null;
      const next = keepReadMarks(orderedPage(page));
      pageRef.current = next;
      setPageState(next);
      if (reloadedSinceHandIn.current) loadFirstPage();
      reloadedSinceHandIn.current = false;
    },
    [keepReadMarks, loadFirstPage],
  );
  const loadOlder = useCallback(
    () => void load(pageRef.current?.signals.length ?? 0, "prepend"),
    [load],
  );
  const onFirstPage = useCallback(() => (pageRef.current?.offset ?? 0) === 0, []);

  const setFilters = useCallback((patch: Partial<RailFilters>) => {
    setFilterState((f) => ({ ...f, ...patch }));
  }, []);

  // Filter changes reload; the page's initial load supplies the first page for the defaults.
  const firstFilters = useRef(true);
  useEffect(() => {
    if (firstFilters.current) {
      firstFilters.current = false;
      return;
    }
    loadFirstPage();
  }, [filters, loadFirstPage]);

  useEffect(() => {
    const timer = setInterval(() => {
      if (onFirstPage()) loadFirstPage();
    }, railRefreshMs);
    return () => clearInterval(timer);
  }, [loadFirstPage, onFirstPage]);

  const markAllRead = useCallback(async () => {
    await api.markAllSignalsRead();
    await load(0, "replace");
  }, [load]);

  const markRead = useCallback((signal: Signal) => {
    const held = pageRef.current;
    const current = held?.signals.find((s) => s.dedup_key === signal.dedup_key) ?? signal;
    if (current.read || !held) return;
    openedHere.current.add(signal.dedup_key);
    const next = markReadLocally(held, signal.dedup_key);
    pageRef.current = next;
    setPageState(next);
    // A mark the engine refused is not kept: the next read shows the signal as the engine has it.
    void api.markSignalsRead([sentId(signal, "dedup_key")]).then((sent) => {
      if (!sent.ok) openedHere.current.delete(signal.dedup_key);
    });
  }, []);

  return {
    filters,
    setFilters,
    page,
    setPage,
    replacing,
    loadingOlder,
    loadFirstPage,
    loadOlder,
    markAllRead,
    markRead,
    onFirstPage,
  };
}
