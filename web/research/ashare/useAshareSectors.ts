import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { keepLastReply, staleSince, type Held } from "../../foundation/lastGood";
import type { AshareSector, AshareSectorsReply } from "../../foundation/replies";
import {
  ashareRefreshMs,
  keptSelection,
  sectorRows,
  selectedSector,
  type AshareKind,
  type AshareSort,
} from "./ashareData";

export interface AshareSectorsState {
  kind: AshareKind;
  setKind: (kind: AshareKind) => void;
  reply: AshareSectorsReply | null;
  /** When the list shown was read, while a later poll has failed; else null. */
  staleAt: number | null;
  loading: boolean;
  rows: AshareSector[];
  current: AshareSector | null;
  selected: string;
  setSelected: (code: string) => void;
  search: string;
  setSearch: (text: string) => void;
  sort: AshareSort;
  setSort: (sort: AshareSort) => void;
}

/** The A-share sector list, polled while the page is open and the window is visible. */
export function useAshareSectors(): AshareSectorsState {
  const [kind, setKind] = useState<AshareKind>("industry");
  // The list belongs to its kind: a list of the other kind is never kept for this one.
  const [held, setHeld] = useState<{
    kind: AshareKind;
    list: Held<AshareSectorsReply | null>;
  } | null>(null);
  const [loading, setLoading] = useState(true);
  const [selected, setSelectedCode] = useState("");
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<AshareSort>("chg");
  const counter = useRef(0);

  const load = useCallback((which: AshareKind) => {
    const id = ++counter.current;
    setLoading(true);
    void api.ashareSectors(which).then((next) => {
      // A late reply, to an earlier kind or to an older poll, changes nothing.
      if (id !== counter.current) return;
      setHeld((h) => {
        const before = h?.kind === which ? h.list : null;
        // The provider refusing one poll (rate limits) is a failed read too: a list read
        // before stays, marked stale, and so does the sector the user is looking at.
        const refused = next !== null && !next.ok && (next.sectors ?? []).length === 0;
        return {
          kind: which,
          list: keepLastReply(before, refused && before?.value?.ok ? null : next),
        };
      });
      setLoading(false);
    });
  }, []);

  useEffect(() => {
    load(kind);
    const timer = setInterval(() => {
      if (document.visibilityState === "visible") load(kind);
    }, ashareRefreshMs);
    return () => {
      clearInterval(timer);
      counter.current += 1;
    };
  }, [kind, load]);

  const reply = held?.list.value ?? null;

  // The selection follows the list: kept while present, else the first sector.
  const effective = keptSelection(reply, selected);
  useEffect(() => {
    if (effective !== selected) setSelectedCode(effective);
  }, [effective, selected]);

  const rows = useMemo(() => sectorRows(reply, search, sort), [reply, search, sort]);
  const current = useMemo(
    () => rows.find((r) => r.code === effective) ?? selectedSector(reply, effective),
    [rows, reply, effective],
  );

  return {
    kind,
    setKind,
    reply,
    staleAt: staleSince(held?.list),
    loading,
    rows,
    current,
    selected: effective,
    setSelected: setSelectedCode,
    search,
    setSearch,
    sort,
    setSort,
  };
}
