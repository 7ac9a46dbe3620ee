import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../../foundation/api";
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

/** Older signals go before the held ones; a signal already held is not shown twice. */
export function prependPage(held: SignalPage, older: SignalPage): SignalPage {
  const keys = new Set(held.signals.map((s) => s.dedup_key));
  const fresh = older.signals.filter((s) => !keys.has(s.dedup_key));
  return { ...older, signals: [...fresh, ...held.signals] };
}

/** The held page after a signal was opened: read at once, the unread count one lower. */
export function markReadLocally(page: SignalPage, key: string): SignalPage {
  return {
    ...page,
    unread: Math.max(0, (page.unread ?? 0) - 1),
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

  const setPage = useCallback((next: SignalPage) => {
    generation.current++;
    pageRef.current = next;
    setPageState(next);
  }, []);

  const load = useCallback(async (offset: number, mode: "replace" | "prepend") => {
    const f = filtersRef.current;
    const [since, until] = dateRangeFor(f.preset, f.startDay, f.endDay);
    const replace = mode === "replace";
    const gen = replace ? ++generation.current : generation.current;
    if (replace) replacingLoads.current++;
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
      const next = replace || offset === 0 || !held ? reply : prependPage(held, reply);
      pageRef.current = next;
      setPageState(next);
    } finally {
      if (!replace) setLoadingOlder(false);
      else if (--replacingLoads.current === 0) setReplacing(false);
    }
  }, []);

  const loadFirstPage = useCallback(() => void load(0, "replace"), [load]);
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
    const next = markReadLocally(held, signal.dedup_key);
    pageRef.current = next;
    setPageState(next);
    void api.markSignalsRead([signal.dedup_key]);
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
