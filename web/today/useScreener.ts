import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import type { ScreenRow } from "../foundation/records";

export interface ScreenerFullView {
  rows: ScreenRow[];
  note: string | null;
  loading: boolean;
}

export interface ScreenerState {
  active: string;
  rows: ScreenRow[];
  note: string | null;
  basis: string | null;
  products: ScreenRow[];
  productsNote: string | null;
  loading: boolean;
}

const initial: ScreenerState = {
  active: "focussed",
  rows: [],
  note: null,
  basis: null,
  products: [],
  productsNote: null,
  loading: false,
};

/** The Today page's screener: the selected filter's rows and the full list's view. */
export function useScreener() {
  const [state, setState] = useState<ScreenerState>(initial);
  const [full, setFull] = useState<ScreenerFullView | null>(null);
  const fullCounter = useRef(0);
  const fullOpen = useRef(false);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const active = state.active;
  useEffect(() => {
    let current = true;
    setState((s) => ({ ...s, loading: true }));
    void api.screen(active).then((reply) => {
      if (!current) return;
      setState((s) => ({
        ...s,
        rows: reply.rows,
        note: reply.note ?? null,
        basis: reply.basis ?? null,
        products: (reply.products ?? []) as ScreenRow[],
        productsNote: reply.products_note ?? null,
        loading: false,
      }));
    });
    return () => {
      // A reply for a filter no longer selected must not land on the new one.
      current = false;
    };
  }, [active]);

  // The previous filter's rows, count and basis must not stand under the new tab while it loads.
  const select = useCallback(
    (id: string) =>
      setState((s) => (s.active === id ? s : { ...initial, active: id, loading: true })),
    [],
  );

  const openFull = useCallback(() => {
    const ticket = ++fullCounter.current;
    fullOpen.current = true;
    setFull({ rows: [], note: null, loading: true });
    void api.screen(active, { full: true }).then((reply) => {
      if (!alive.current || !fullOpen.current || ticket !== fullCounter.current) return;
      setFull({ rows: reply.rows, note: reply.note ?? null, loading: false });
    });
  }, [active]);

  const closeFull = useCallback(() => {
    fullOpen.current = false;
    setFull(null);
  }, []);

  return { state, select, full, openFull, closeFull };
}
