import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import { setAside } from "../foundation/connection";
import { keepLastGood, staleSince, type Held } from "../foundation/lastGood";
import type { ScreenResult } from "../foundation/replies";
import type { ScreenRow } from "../foundation/records";

export interface ScreenerFullView {
  rows: ScreenRow[];
  note: string | null;
  loading: boolean;
  /** When the rows shown were read, while a later read has failed; else null. */
  staleAt: number | null;
}

export interface ScreenerState {
  active: string;
  rows: ScreenRow[];
  note: string | null;
  basis: string | null;
  products: ScreenRow[];
  productsNote: string | null;
  loading: boolean;
  /** When the rows shown were read, while a later read has failed; else null. */
  staleAt: number | null;
}

const initial: ScreenerState = {
  active: "focussed",
  rows: [],
  note: null,
  basis: null,
  products: [],
  productsNote: null,
  loading: false,
  staleAt: null,
};

/** The Today page's screener: the selected filter's rows and the full list's view. */
export function useScreener() {
  const [state, setState] = useState<ScreenerState>(initial);
  const [full, setFull] = useState<ScreenerFullView | null>(null);
  const fullCounter = useRef(0);
  const fullOpen = useRef(false);
  // The full list's rows when they are a stand-in: closing the list takes them off the screen.
  const fullStandIn = useRef<ScreenResult | null>(null);
  const alive = useRef(true);
  // The last answer of each filter (and of each full list): a failed read of a filter shown
  // before keeps its rows, marked stale, instead of the sample rows.
  const answers = useRef(new Map<string, Held<ScreenResult>>());
  const hold = useCallback((key: string, reply: ScreenResult): Held<ScreenResult> => {
    const held = keepLastGood(answers.current.get(key) ?? null, reply);
    answers.current.set(key, held);
    return held;
  }, []);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      setAside(fullStandIn.current);
    };
  }, []);

  const active = state.active;
  useEffect(() => {
    let current = true;
    setState((s) => ({ ...s, loading: true }));
    void api.screen(active).then((answer) => {
      if (!current) {
        setAside(answer);
        return;
      }
      const held = hold(active, answer);
      const reply = held.value;
      setState((s) => ({
        ...s,
        rows: reply.rows,
        note: reply.note ?? null,
        basis: reply.basis ?? null,
        products: (reply.products ?? []) as ScreenRow[],
        productsNote: reply.products_note ?? null,
        loading: false,
        staleAt: staleSince(held),
      }));
    });
    return () => {
      // A reply for a filter no longer selected must not land on the new one, and a stand-in
      // the filter showed is off the screen with it.
      current = false;
      const held = answers.current.get(active);
      if (held && held.at === null) setAside(held.value);
    };
  }, [active, hold]);

  // The previous filter's rows, count and basis must not stand under the new tab while it loads.
  const select = useCallback(
    (id: string) =>
      setState((s) => (s.active === id ? s : { ...initial, active: id, loading: true })),
    [],
  );

  const openFull = useCallback(() => {
    const ticket = ++fullCounter.current;
    fullOpen.current = true;
    setFull({ rows: [], note: null, loading: true, staleAt: null });
    void api.screen(active, { full: true }).then((answer) => {
      if (!alive.current || !fullOpen.current || ticket !== fullCounter.current) {
        setAside(answer);
        return;
      }
      const held = hold(`${active}\u0000full`, answer);
      const reply = held.value;
      fullStandIn.current = held.at === null ? reply : null;
      setFull({
        rows: reply.rows,
        note: reply.note ?? null,
        loading: false,
        staleAt: staleSince(held),
      });
    });
  }, [active, hold]);

  const closeFull = useCallback(() => {
    fullOpen.current = false;
    setAside(fullStandIn.current);
    fullStandIn.current = null;
    setFull(null);
  }, []);

  return { state, select, full, openFull, closeFull };
}
