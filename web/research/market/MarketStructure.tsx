import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { keepLastReply, staleSince, type Held } from "../../foundation/lastGood";
import type { MacroBoard, SectorBoard, SpreadBoard } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { StaleNote } from "../../foundation/ui/StaleNote";
import { AshareSectorDetail } from "../ashare/AshareSectorDetail";
import { AshareSectorList } from "../ashare/AshareSectorList";
import { useAshareSectors } from "../ashare/useAshareSectors";
import { readSector } from "../sectors/momentum";
import { SectorMomentumDetail } from "../sectors/SectorMomentumDetail";
import { SectorRail } from "../sectors/SectorRail";
import { SpreadDetail } from "../spreads/SpreadDetail";
import { SpreadRail } from "../spreads/SpreadRail";
import { useSpreadSaves } from "../spreads/useSpreadSaves";
import { AssetDetail } from "./AssetDetail";
import { AssetRail } from "./AssetRail";
import {
  boardRead,
  currentItem,
  groupByClass,
  initialViews,
  marketTabs,
  railAssets,
  type MarketTab,
  type MarketViews,
} from "./marketFrame";

interface Boards {
  macro: Held<MacroBoard | null> | null;
  sectors: Held<SectorBoard | null> | null;
  spreads: Held<SpreadBoard | null> | null;
}

/** The market-structure workspace: a rail of items per tab on the left, its detail on the right. */
export function MarketStructure() {
  const [held, setHeld] = useState<Boards>({ macro: null, sectors: null, spreads: null });
  const [loading, setLoading] = useState(true);
  const [tab, setTab] = useState<MarketTab>("asset");
  const [selection, setSelection] = useState<Partial<Record<MarketTab, string>>>({});
  const [views, setViews] = useState<MarketViews>(initialViews);
  const ashare = useAshareSectors();
  const alive = useRef(true);
  // Counts the editor's saves and restores the engine has answered (with a board or without):
  // a spread board read before the latest of them is older than the list being edited.
  const spreadSaves = useRef(0);

  // Only the latest load is stored: an earlier one answering after it holds older boards.
  const loads = useRef(0);

  const load = useCallback((force: boolean) => {
    setLoading(true);
    const id = ++loads.current;
    const savesBefore = spreadSaves.current;
    void Promise.all([api.macro(force), api.sectors(), api.spreads()]).then(
      ([macro, sectors, spreads]) => {
        if (!alive.current || id !== loads.current) return;
        const spreadsOutdated = spreadSaves.current !== savesBefore;
        // A board the engine has answered stays through a failed reload, marked stale.
        setHeld((h) => ({
          macro: keepLastReply(h.macro, macro),
          sectors: keepLastReply(h.sectors, sectors),
          spreads: spreadsOutdated ? h.spreads : keepLastReply(h.spreads, spreads),
        }));
        setLoading(false);
      },
    );
  }, []);

  useEffect(() => {
    alive.current = true;
    load(false);
    return () => {
      alive.current = false;
    };
  }, [load]);

  const boards = {
    macro: held.macro?.value ?? null,
    sectors: held.sectors?.value ?? null,
    spreads: held.spreads?.value ?? null,
  };
  const saves = useSpreadSaves(
    boards.spreads,
    (spreads) => {
      spreadSaves.current += 1;
      setHeld((h) => ({ ...h, spreads: keepLastReply(h.spreads, spreads) }));
    },
    () => {
      spreadSaves.current += 1;
    },
  );
  const staleAt = {
    asset: staleSince(held.macro),
    sector: staleSince(held.sectors),
    pair: staleSince(held.spreads),
    ashare: ashare.staleAt,
  }[tab];

  const groups = useMemo(() => groupByClass(boards.macro), [boards.macro]);
  const assets = useMemo(() => railAssets(groups), [groups]);
  // The cross-asset views compare every asset of the board, of any group, in board order.
  const boardAssets = useMemo(() => boards.macro?.assets ?? [], [boards.macro]);
  const sectorsRead = boardRead(held.sectors);
  const spreadsRead = boardRead(held.spreads);
  const sectors = useMemo(() => (boards.sectors?.sectors ?? []).map(readSector), [boards.sectors]);
  const pairs = boards.spreads?.pairs ?? [];

  const currentAsset = currentItem(assets, (a) => a.key, selection.asset);
  const currentSector = currentItem(sectors, (s) => s.id, selection.sector);
  const currentPair = currentItem(pairs, (p) => p.id, selection.pair);

  const select = (which: MarketTab, id: string) => setSelection((s) => ({ ...s, [which]: id }));
  const setView = <K extends keyof MarketViews>(which: K, view: MarketViews[K]) =>
    setViews((v) => ({ ...v, [which]: view }));

  const pickAsset = (key: string) => {
    select("asset", key);
    setView("asset", "kline");
  };

  const catalog = useMemo(
    () => [
      ...(boards.macro?.assets ?? []).map(({ key, name, group }) => ({ key, name, group })),
      ...(boards.macro?.missing ?? []).map(({ key, name, group }) => ({ key, name, group })),
    ],
    [boards.macro],
  );

  let detail;
  if (tab === "ashare") {
    detail = <AshareSectorDetail sector={ashare.current} />;
  } else if (loading && !boards.macro) {
    detail = (
      <div style={{ display: "grid", placeItems: "center", height: "100%", color: colors.text4 }}>
        取数中…
      </div>
    );
  } else if (tab === "asset") {
    detail = (
      <AssetDetail
        asset={currentAsset}
        assets={boardAssets}
        groups={groups}
        view={views.asset}
        onView={(v) => setView("asset", v)}
        onPick={pickAsset}
        onRefresh={() => load(true)}
        asof={boards.macro?.asof ?? ""}
        missingCount={boards.macro?.counts?.missing ?? 0}
      />
    );
  } else if (tab === "sector") {
    detail = (
      <SectorMomentumDetail
        sector={currentSector}
        sectors={sectors}
        read={sectorsRead}
        view={views.sector}
        onView={(v) => setView("sector", v)}
      />
    );
  } else {
    detail = (
      <SpreadDetail
        pair={currentPair}
        pairs={pairs}
        read={spreadsRead}
        view={views.pair}
        onView={(v) => setView("pair", v)}
        defs={saves.defs}
        source={boards.spreads?.source ?? "builtin"}
        catalog={catalog}
        saving={saves.saving}
        error={saves.error}
        onEdit={saves.edit}
        onRestore={saves.restore}
      />
    );
  }

  return (
    // minWidth 0: a wide table in the detail scrolls inside it instead of pushing the page wider.
    <div
      data-testid="market"
      style={{ flex: 1, minHeight: 0, minWidth: 0, display: "flex", gap: 14 }}
    >
      <div
        style={{
          width: 296,
          flexShrink: 0,
          display: "flex",
          flexDirection: "column",
          background: colors.card,
          border: `1px solid ${colors.line}`,
          borderRadius: 14,
          overflow: "hidden",
        }}
      >
        <div
          role="tablist"
          style={{ display: "flex", gap: 4, padding: 6, background: colors.surface }}
        >
          {marketTabs.map((t) => {
            const active = t.value === tab;
            return (
              <button
                key={t.value}
                type="button"
                role="tab"
                aria-selected={active}
                onClick={() => setTab(t.value)}
                style={{
                  flex: 1,
                  height: 28,
                  borderRadius: 8,
                  fontSize: 12,
                  fontWeight: active ? 500 : 400,
                  color: active ? colors.text1 : colors.text4,
                  background: active ? "rgba(76,125,255,.16)" : "transparent",
                }}
              >
                {t.label}
              </button>
            );
          })}
        </div>
        {staleAt !== null && (
          <div style={{ padding: "6px 10px 0" }}>
            <StaleNote at={staleAt} testId="market.stale" />
          </div>
        )}
        <div data-testid="market.rail" style={{ flex: 1, minHeight: 0, overflowY: "auto" }}>
          {tab === "asset" && (
            <AssetRail
              groups={groups}
              current={currentAsset}
              onSelect={(key) => select("asset", key)}
            />
          )}
          {tab === "sector" && (
            <SectorRail
              sectors={sectors}
              current={currentSector}
              error={boards.sectors?.error}
              read={sectorsRead}
              onSelect={(key) => select("sector", key)}
            />
          )}
          {tab === "pair" && (
            <SpreadRail
              board={boards.spreads}
              read={spreadsRead}
              current={currentPair}
              editorOpen={views.pair === "config"}
              onSelect={(key) => {
                select("pair", key);
                if (views.pair === "config") setView("pair", "kline");
              }}
              onOpenEditor={() => setView("pair", "config")}
            />
          )}
          {tab === "ashare" && <AshareSectorList state={ashare} />}
        </div>
      </div>
      <div
        data-testid="market.detail"
        style={{
          flex: 1,
          minWidth: 0,
          overflowY: "auto",
          background: colors.card,
          border: `1px solid ${colors.line}`,
          borderRadius: 14,
          padding: 16,
        }}
      >
        {detail}
      </div>
    </div>
  );
}
