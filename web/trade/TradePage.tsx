import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import { api } from "../foundation/api";
import { isDesktopShell, setAside } from "../foundation/connection";
import { isEditableTarget, pushEscapeHandler } from "../foundation/escape";
import { keepLastGood, type Held } from "../foundation/lastGood";
import { EnginePill } from "../foundation/layout/EnginePill";
import { ReadOrder } from "../foundation/readOrder";
import { PageLoading } from "../foundation/layout/PageLoading";
import { TopBar } from "../foundation/layout/TopBar";
import { usePermission } from "../foundation/me";
import { onPageReturn } from "../foundation/pageReturn";
import { pushRecentSymbol } from "../foundation/recentSymbols";
import type {
  HealthReport,
  MetaInfo,
  RuleChain,
  Signal,
  TradeSnapshot,
} from "../foundation/records";
import { getRoute, navigate, useRoute } from "../foundation/router";
import { useSignalEvents } from "../foundation/signalEvents";
import { colors } from "../foundation/theme";
import {
  initialSymbol,
  positionMarks,
  stepSymbol,
  symbolOptions as buildSymbolOptions,
  timeframeOptions as buildTimeframeOptions,
} from "./deskData";
import { createLineEdits, type LinesBody } from "./lines/lineEdits";
import { buildPositionLines } from "./lines/positionLines";
import { LiveTab } from "./LiveTab";
import { TradeLogPanel } from "./log/TradeLogPanel";
import { PaperAccountTab } from "./paper/PaperAccountTab";
import { createPositionActions, lineEditReply } from "./paper/positionActions";
import { dateRangeFor } from "./rail/signalRange";
import { signalsPageSize, useSignalRail } from "./rail/useSignalRail";
import { noPulse, type SignalPulse } from "./signalPulse";
import { useChartData } from "./useChartData";

type Tab = "live" | "paper" | "log";

const refreshMs = 15_000;
/** Events closer together than this are one burst: one round of reloads. */
const burstMs = 200;

const visible = () => document.visibilityState === "visible";

/** The address with one query parameter taken out, every other one kept. */
function withoutParam(name: string): string {
  const { path, query } = getRoute();
  const rest = new URLSearchParams(query);
  rest.delete(name);
  const text = rest.toString();
  return text ? `${path}?${text}` : path;
}

export function TradePage() {
  const route = useRoute();
  const canPaper = usePermission("paper");
  const [tab, setTab] = useState<Tab>("live");
  const [trade, setTrade] = useState<Held<TradeSnapshot> | null>(null);
  const snapshot = trade?.value ?? null;
  const [chains, setChains] = useState<readonly RuleChain[]>([]);
  const [health, setHealth] = useState<HealthReport | null>(null);
  const [meta, setMeta] = useState<MetaInfo | null>(null);
  const [symbol, setSymbol] = useState("");
  const [timeframe, setTimeframe] = useState("1m");
  const [selected, setSelected] = useState<string | null>(null);
  const [gridOpen, setGridOpen] = useState(false);
  const [pulse, setPulse] = useState<SignalPulse>(noPulse);
  const [ready, setReady] = useState(false);
  const [drawMode, setDrawMode] = useState(false);
  const [lineError, setLineError] = useState("");
  const [lineMessage, setLineMessage] = useState("");
  const [scrollTo, setScrollTo] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const rail = useSignalRail();
  const { setPage: setRailPage, markRead } = rail;
  const { data: chart, loadChart } = useChartData(symbol, timeframe);

  const symbolOptions = useMemo(() => buildSymbolOptions(meta, chains), [meta, chains]);
  const timeframeOptions = useMemo(() => buildTimeframeOptions(meta), [meta]);
  const posMarks = useMemo(() => positionMarks(snapshot), [snapshot]);
  const posLines = useMemo(
    () => buildPositionLines(snapshot?.positions, symbol),
    [snapshot, symbol],
  );
  const hasOptionPositions = !!snapshot?.positions.some((p) => p.instrument === "option");
  const symbolMeta = meta?.symbols.find((s) => s.uid === symbol);

  const latest = useRef({ tab, gridOpen, symbol, symbolOptions, snapshot });
  latest.current = { tab, gridOpen, symbol, symbolOptions, snapshot };

  // A failed read keeps the account the engine last reported: the sample account must never
  // stand in for real positions, lines and buttons. Reads may answer out of order, and an action's
  // reply carries the account too: an answer older than the one shown is dropped.
  const [tradeReads] = useState(() => new ReadOrder());
  const takeTrade = useCallback(
    (next: TradeSnapshot, asked: number) => {
      if (!tradeReads.take(asked)) {
        setAside(next);
        return;
      }
      setTrade((held) => keepLastGood(held, next));
    },
    [tradeReads],
  );
  const reloadTrade = useCallback(async () => {
    const asked = tradeReads.ask();
    takeTrade(await api.trade(), asked);
  }, [takeTrade, tradeReads]);

  const focusSymbol = useCallback((uid: string) => {
    setSymbol(uid);
    setSelected(null);
    setGridOpen(false);
  }, []);

  // Initial load: everything the tabs share, and the rail's first page.
  useEffect(() => {
    let alive = true;
    const [since] = dateRangeFor("1", "", "");
    const asked = tradeReads.ask();
    void Promise.all([
      api.trade(),
      api.chains(),
      api.health(),
      api.meta(),
      api.signals(signalsPageSize, { since }),
    ]).then(([tradeReply, chainsReply, healthReply, metaReply, page]) => {
      if (!alive) return;
      takeTrade(tradeReply, asked);
      setChains(chainsReply.chains);
      setHealth(healthReply);
      setMeta(metaReply);
      setRailPage(page);
      setReady(true);
      const query = getRoute().query;
      if (query.has("focus") || query.has("sym")) return;
      setSymbol(initialSymbol(metaReply, page.signals));
    });
    return () => {
      alive = false;
    };
  }, [setRailPage, takeTrade, tradeReads]);

  const symParam = route.query.get("sym");
  useEffect(() => {
    if (symParam === null) return;
    focusSymbol(symParam);
    navigate(withoutParam("sym"), { replace: true });
  }, [symParam, focusSymbol]);

  const focusParam = route.query.get("focus");
  const heldPage = useRef(rail.page);
  heldPage.current = rail.page;
  useEffect(() => {
    if (!ready || focusParam === null) return;
    let alive = true;
    void (async () => {
      let found = heldPage.current?.signals.find((s) => s.dedup_key === focusParam);
      if (!found) {
        const reply = await api.signals(2000);
        found = reply.signals.find((s) => s.dedup_key === focusParam);
        if (found && alive) setRailPage(reply);
      }
      if (!alive) return;
      if (found) {
        setSymbol(found.symbol);
        setSelected(found.dedup_key);
        setGridOpen(false);
        setScrollTo(found.dedup_key);
      }
      navigate(withoutParam("focus"), { replace: true });
    })();
    return () => {
      alive = false;
    };
  }, [ready, focusParam, setRailPage]);

  useEffect(() => {
    if (symbol) pushRecentSymbol(symbol);
  }, [symbol]);

  // The chart: from scratch on every symbol, timeframe or grid change, then quietly every 15 s.
  useEffect(() => {
    if (!gridOpen) void loadChart(true);
  }, [symbol, timeframe, gridOpen, loadChart]);
  useEffect(() => {
    if (gridOpen) return;
    const timer = setInterval(() => {
      if (visible()) void loadChart(false);
    }, refreshMs);
    return () => clearInterval(timer);
  }, [gridOpen, loadChart]);

  useEffect(() => {
    const tick = () => {
      if (visible()) void reloadTrade();
    };
    const timer = setInterval(tick, refreshMs);
    const stopReturn = onPageReturn(tick);
    return () => {
      clearInterval(timer);
      stopReturn();
    };
  }, [reloadTrade]);

  // A burst of signal events is folded into one pulse and one round of reloads.
  const burst = useRef<{ symbols: string[]; n: number; timer?: ReturnType<typeof setTimeout> }>({
    symbols: [],
    n: 0,
  });
  useEffect(() => {
    const b = burst.current;
    return () => clearTimeout(b.timer);
  }, []);
  useSignalEvents((signal: Signal) => {
    const b = burst.current;
    b.n += 1;
    b.symbols.push(signal.symbol);
    if (b.timer !== undefined) return;
    b.timer = setTimeout(() => {
      const symbols = [...new Set(b.symbols)];
      const last = b.symbols[b.symbols.length - 1] ?? "";
      b.symbols = [];
      b.timer = undefined;
      setPulse({ symbol: last, n: b.n, symbols });
      if (rail.onFirstPage()) rail.loadFirstPage();
      void reloadTrade();
      const now = latest.current;
      if (!now.gridOpen && symbols.includes(now.symbol)) void loadChart(false);
    }, burstMs);
  });

  // Inside the desktop shell the positions monitor asks for a symbol.
  useEffect(() => {
    if (!isDesktopShell()) return;
    let unlisten: (() => void) | undefined;
    let gone = false;
    void import("../shell/event").then(({ listen }) =>
      listen<{ uid?: string }>("zq:focus-symbol", (event) => {
        const uid = event.payload?.uid;
        if (!uid) return;
        focusSymbol(uid);
        setTab("live");
      }).then((stop) => {
        if (gone) stop();
        else unlisten = stop;
      }),
    );
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [focusSymbol]);

  useEffect(() => {
    if (!canPaper && tab !== "live") setTab("live");
  }, [canPaper, tab]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
      if (isEditableTarget(event)) return;
      const now = latest.current;
      if (now.tab !== "live" || now.gridOpen) return;
      const next = stepSymbol(now.symbolOptions, now.symbol, event.key === "ArrowRight" ? 1 : -1);
      if (next === null) return;
      event.preventDefault();
      focusSymbol(next);
    };
    window.addEventListener("keydown", onKey);
    const removeEscape = pushEscapeHandler(() => {
      const now = latest.current;
      if (now.tab !== "live" || now.gridOpen) return false;
      setGridOpen(true);
      return true;
    });
    return () => {
      window.removeEventListener("keydown", onKey);
      removeEscape();
    };
  }, [focusSymbol]);

  // Bound at commit: an Escape pressed right after the one that left draw mode must reach the
  // grid's handler, not this one still waiting for its removal after the next paint.
  useLayoutEffect(() => {
    if (!drawMode) return;
    return pushEscapeHandler(() => {
      setDrawMode(false);
      return true;
    });
  }, [drawMode]);

  const lineEdits = useMemo(
    () =>
      createLineEdits({
        snapshot: () => latest.current.snapshot,
        shownSymbol: () => latest.current.symbol,
        send: (key: string, body: LinesBody) => api.setPositionLines(key, body).then(lineEditReply),
        reload: reloadTrade,
        setError: setLineError,
        setMessage: setLineMessage,
        setDrawMode,
      }),
    [reloadTrade],
  );

  const positionActions = useMemo(
    () =>
      createPositionActions({
        api,
        // An action's reply carries the account as it stands after the action.
        setSnapshot: (next) => takeTrade(next, tradeReads.ask()),
        reload: reloadTrade,
        setBusy,
        setLineMessage,
      }),
    [reloadTrade, takeTrade, tradeReads],
  );
  const focusFromPaper = useCallback(
    (uid: string) => {
      focusSymbol(uid);
      setTab("live");
    },
    [focusSymbol],
  );

  const focusSignal = useCallback(
    (signal: Signal) => {
      setSelected(signal.dedup_key);
      setSymbol(signal.symbol);
      setGridOpen(false);
      markRead(signal);
    },
    [markRead],
  );

  const onSymbol = useCallback((uid: string) => {
    setSymbol(uid);
    setSelected(null);
  }, []);
  const toggleGrid = useCallback(() => setGridOpen((open) => !open), []);
  const railScrolled = useCallback(() => setScrollTo(null), []);
  const toggleDraw = useCallback(() => {
    setLineError("");
    setLineMessage("");
    setDrawMode((on) => !on);
  }, []);

  if (!snapshot || !rail.page) {
    return <PageLoading title="交易台" subtitle="正在加载…" />;
  }

  const tabs: { value: Tab; label: string }[] = [
    { value: "live", label: "盯盘" },
    ...(canPaper
      ? [
          { value: "paper" as const, label: "纸上账户" },
          { value: "log" as const, label: "日志" },
        ]
      : []),
  ];

  return (
    <div
      data-testid="trade"
      style={{ display: "flex", flexDirection: "column", height: "100%", minHeight: 0 }}
    >
      <TopBar
        title="交易台"
        subtitle="盯盘 · 预警 · 纸上账户"
        right={<EnginePill healthy={health?.live ? health.healthy : null} />}
      />
      <div
        role="tablist"
        style={{
          display: "flex",
          gap: 20,
          padding: "0 18px",
          borderBottom: `1px solid ${colors.line}`,
          flexShrink: 0,
        }}
      >
        {tabs.map((t) => {
          const on = t.value === tab;
          return (
            <button
              key={t.value}
              type="button"
              role="tab"
              aria-selected={on}
              data-testid={`trade.tab.${t.value}`}
              onClick={() => setTab(t.value)}
              style={{
                height: 38,
                fontSize: 13,
                fontWeight: on ? 700 : 500,
                color: on ? colors.text1 : colors.text5,
                borderBottom: `2px solid ${on ? colors.primary : "transparent"}`,
              }}
            >
              {t.label}
            </button>
          );
        })}
      </div>
      <div style={{ display: tab === "live" ? "flex" : "none", flex: 1, minHeight: 0 }}>
        <LiveTab
          meta={meta}
          symbol={symbol}
          symbolMeta={symbolMeta}
          timeframe={timeframe}
          symbolOptions={symbolOptions}
          timeframeOptions={timeframeOptions}
          onSymbol={onSymbol}
          onTimeframe={setTimeframe}
          chart={chart}
          selected={selected}
          onPickMarker={setSelected}
          gridOpen={gridOpen}
          onToggleGrid={toggleGrid}
          onOpenSymbol={focusSymbol}
          pulse={pulse}
          posMarks={posMarks}
          posLines={posLines}
          lineEdits={canPaper ? lineEdits : undefined}
          showDrawButton={!gridOpen && hasOptionPositions && canPaper}
          drawMode={drawMode}
          onToggleDraw={toggleDraw}
          lineError={lineError}
          lineMessage={lineMessage}
          hasOptionPositions={hasOptionPositions}
          rail={rail}
          onFocusSignal={focusSignal}
          railScrollTo={scrollTo}
          onRailScrolled={railScrolled}
        />
      </div>
      {canPaper && (
        <div
          style={{
            display: tab === "paper" ? "flex" : "none",
            flexDirection: "column",
            gap: 12,
            flex: 1,
            minHeight: 0,
            overflowY: "auto",
            padding: 16,
          }}
        >
          <PaperAccountTab
            active={tab === "paper"}
            snapshot={snapshot}
            stale={trade?.stale ?? false}
            busy={busy}
            actions={positionActions}
            chains={chains}
            pulse={pulse}
            onFocusChart={focusFromPaper}
          />
        </div>
      )}
      {canPaper && (
        <div
          style={{
            display: tab === "log" ? "block" : "none",
            flex: 1,
            minHeight: 0,
            overflowY: "auto",
            padding: 16,
          }}
        >
          <TradeLogPanel active={tab === "log"} />
        </div>
      )}
    </div>
  );
}
