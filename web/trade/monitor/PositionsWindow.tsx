import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { failureOf, isDesktopShell, setAside } from "../../foundation/connection";
import { formatNumber, pad2 } from "../../foundation/format";
import { listKeys } from "../../foundation/listKeys";
import { ReadOrder } from "../../foundation/readOrder";
import { positionKey, type Bar, type TradeSnapshot } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { closeBody } from "../paper/paperMath";
import { actionResult, mayHaveBeenDone } from "../paper/positionActions";
import {
  loadOnTop,
  loadPositionsView,
  logicalGeometry,
  monitorLabel,
  saveOnTop,
  savePositionsGeom,
  savePositionsView,
  stepZoom,
  timeframes,
  zoomSteps,
  type PositionsView,
} from "./monitorStorage";
import {
  barKey,
  barSymbols,
  barsLimit,
  barsPollMs,
  clampPage,
  nearStop,
  pageCount,
  positionsGridLayout,
  positionsPerPage,
  positionsPollMs,
  vixLimit,
} from "./monitorMath";
import { PositionCard, type CloseReply } from "./PositionCard";

const minZoom = zoomSteps[0];
const maxZoom = zoomSteps[zoomSteps.length - 1] ?? 240;

const shell = () => import("../../shell/window");

function HeaderMetric({ label, value, color }: { label: string; value: string; color?: string }) {
  return (
    <div style={{ display: "flex", flexDirection: "column" }}>
      <span style={{ fontSize: 10, color: colors.text5 }}>{label}</span>
      <b className="tnum" style={{ fontSize: 16, color: color ?? colors.text1 }}>
        {value}
      </b>
    </div>
  );
}

function signedMetric(v: number | null | undefined): { value: string; color: string } {
  if (typeof v !== "number" || !Number.isFinite(v)) return { value: "--", color: colors.text3 };
  return {
    value: `${v >= 0 ? "+" : "\u2212"}${formatNumber(Math.abs(v), 2)}`,
    color: v >= 0 ? colors.up : colors.down,
  };
}

function LegendItem({ color, word, dashed }: { color: string; word: string; dashed?: boolean }) {
  return (
    <span style={{ display: "inline-flex", alignItems: "center", gap: 4 }}>
      <span style={{ width: 12, borderTop: `${dashed ? "1px dashed" : "2px solid"} ${color}` }} />
      {word}
    </span>
  );
}

const headerButton = (on = false) =>
  ({
    height: 24,
    padding: "0 8px",
    borderRadius: 6,
    fontSize: 11,
    color: on ? colors.text1 : colors.text3,
    background: on ? "rgba(76,125,255,0.22)" : colors.block,
  }) as const;

export function PositionsWindow() {
  const [snapshot, setSnapshot] = useState<TradeSnapshot | null>(null);
  const [view, setView] = useState<PositionsView>(loadPositionsView);
  const [barMap, setBarMap] = useState<{ tf: string; bars: Map<string, Bar[]> }>({
    tf: "",
    bars: new Map(),
  });
  const [page, setPage] = useState(0);
  const [busy, setBusy] = useState(false);
  const [vixOn, setVixOn] = useState<ReadonlySet<string>>(new Set());
  const [vixBars, setVixBars] = useState<ReadonlyMap<string, { close: number }[]>>(new Map());
  const [vixStatus, setVixStatus] = useState<ReadonlyMap<string, string>>(new Map());
  const [message, setMessage] = useState("");
  const [onTop, setOnTop] = useState(loadOnTop);
  const [refreshing, setRefreshing] = useState(false);
  const [lastRefresh, setLastRefresh] = useState<Date | null>(null);
  // Follows the last read alone: a refused close is the card's business, not the connection's.
  const [engineDown, setEngineDown] = useState(false);

  useEffect(() => {
    document.title = "持仓监控";
  }, []);

  // Reads may answer out of order (a poll begun before a close answering after the read that
  // followed it): an answer older than the one shown is dropped.
  // `running`: the reads on their way; the window is refreshing until the last of them answers.
  const [reads] = useState(() => new ReadOrder());
  const running = useRef(0);
  const refresh = useCallback(async () => {
    running.current += 1;
    setRefreshing(true);
    const asked = reads.ask();
    const next = await api.trade();
    running.current -= 1;
    if (running.current === 0) setRefreshing(false);
    if (!reads.take(asked)) {
      setAside(next);
      return;
    }
    // The read answers the sample account when it fails; this window never shows that.
    const failed = failureOf(next) !== null;
    setEngineDown(failed);
    if (!failed) setSnapshot(next);
    setLastRefresh(new Date());
  }, []);

  // Also while hidden: a floating monitor is often behind something and still watched.
  useEffect(() => {
    void refresh();
    const timer = setInterval(() => void refresh(), positionsPollMs);
    return () => clearInterval(timer);
  }, [refresh]);

  const positions = useMemo(() => snapshot?.positions ?? [], [snapshot]);
  const symbolsKey = barSymbols(positions).join("\n");

  useEffect(() => {
    const symbols = symbolsKey ? symbolsKey.split("\n") : [];
    if (symbols.length === 0) return;
    let current = true;
    const tf = view.tf;
    const round = async () => {
      const replies = await Promise.all(symbols.map((s) => api.bars(s, tf, barsLimit)));
      if (!current) return;
      const bars = new Map<string, Bar[]>();
      replies.forEach((r, i) => {
        if (r.bars.length > 0) bars.set(symbols[i]!, r.bars);
      });
      if (bars.size > 0) setBarMap({ tf, bars });
    };
    void round();
    const timer = setInterval(() => void round(), barsPollMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [symbolsKey, view.tf]);

  const pages = pageCount(positions.length);
  const shownPage = clampPage(page, pages);
  useEffect(() => {
    if (page !== shownPage) setPage(shownPage);
  }, [page, shownPage]);

  const changeView = useCallback((next: (v: PositionsView) => PositionsView) => {
    setView((v) => {
      const updated = next(v);
      savePositionsView(updated);
      return updated;
    });
  }, []);

  const closeWindow = useCallback(() => {
    if (!isDesktopShell()) return;
    void shell()
      .then(({ getCurrentWindow }) => getCurrentWindow().close())
      .catch(() => undefined);
  }, []);

  // Window keys.
  const pagesNow = useRef(pages);
  pagesNow.current = pages;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") closeWindow();
      else if (e.key === "+" || e.key === "=")
        changeView((v) => ({ ...v, zoom: stepZoom(v.zoom, -1) }));
      else if (e.key === "-") changeView((v) => ({ ...v, zoom: stepZoom(v.zoom, 1) }));
      else if ((e.key === "ArrowLeft" || e.key === "ArrowRight") && pagesNow.current > 1) {
        e.preventDefault();
        const delta = e.key === "ArrowLeft" ? -1 : 1;
        setPage((p) => clampPage(p + delta, pagesNow.current));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [changeView, closeWindow]);

  // React's wheel listener is passive; the grid's wheel zooms instead of scrolling the page.
  const gridRef = useRef<HTMLDivElement>(null);
  const hasGrid = positions.length > 0;
  useEffect(() => {
    const grid = gridRef.current;
    if (!grid) return;
    const onWheel = (e: WheelEvent) => {
      if (e.deltaY === 0) return;
      e.preventDefault();
      changeView((v) => ({ ...v, zoom: stepZoom(v.zoom, e.deltaY < 0 ? -1 : 1) }));
    };
    grid.addEventListener("wheel", onWheel, { passive: false });
    return () => grid.removeEventListener("wheel", onWheel);
  }, [changeView, hasGrid]);

  // Inside the shell: pin as stored, and remember where the user put the window.
  useEffect(() => {
    if (!isDesktopShell()) return;
    let gone = false;
    const stops: (() => void)[] = [];
    void shell()
      .then(async ({ getCurrentWindow }) => {
        const win = getCurrentWindow();
        await win.setAlwaysOnTop(loadOnTop()).catch(() => undefined);
        const store = async () => {
          const [size, position, scale] = await Promise.all([
            win.innerSize(),
            win.outerPosition(),
            win.scaleFactor(),
          ]);
          savePositionsGeom(logicalGeometry(size, position, scale));
        };
        const onChange = () => void store().catch(() => undefined);
        for (const stop of await Promise.all([win.onResized(onChange), win.onMoved(onChange)])) {
          if (gone) stop();
          else stops.push(stop);
        }
      })
      .catch(() => undefined);
    return () => {
      gone = true;
      stops.forEach((stop) => stop());
    };
  }, []);

  const toggleOnTop = () => {
    const next = !onTop;
    setOnTop(next);
    saveOnTop(next);
    if (isDesktopShell())
      void shell()
        .then(({ getCurrentWindow }) => getCurrentWindow().setAlwaysOnTop(next))
        .catch(() => undefined);
  };

  const jump = useCallback((uid: string) => {
    if (!isDesktopShell()) return;
    void (async () => {
      const [{ emit }, { getAllWindows }] = await Promise.all([
        import("../../shell/event"),
        shell(),
      ]);
      await emit("zq:focus-symbol", { uid });
      const main = (await getAllWindows()).find((w) => w.label !== monitorLabel);
      if (!main) return;
      await main.unminimize();
      await main.show();
      await main.setFocus();
    })().catch(() => undefined);
  }, []);

  const toggleVix = useCallback(
    (key: string) => {
      const on = !vixOn.has(key);
      setVixOn((set) => {
        const next = new Set(set);
        if (on) next.add(key);
        else next.delete(key);
        return next;
      });
      if (!on || vixBars.has(key)) return;
      const status = (text: string) => setVixStatus((m) => new Map(m).set(key, text));
      status("取隐波…");
      void api.vix(key, vixLimit).then((reply) => {
        if (reply?.ok && reply.bars.length > 0) {
          setVixBars((m) => new Map(m).set(key, reply.bars));
          status("");
        } else {
          status(reply?.error || "没有这个品种的隐波");
        }
      });
    },
    [vixOn, vixBars],
  );

  const closePosition = useCallback(
    async (id: string, fraction: number): Promise<CloseReply> => {
      setBusy(true);
      setMessage("");
      const sent = await api.closePosition(id, closeBody(fraction));
      const reply = actionResult(sent);
      setBusy(false);
      if (!reply.ok) {
        const error = reply.error || "平仓失败";
        setMessage(error);
        // Without an answer, or with one that does not say ok, the close may have been done: the
        // cards show what the engine holds before the user tries again.
        if (mayHaveBeenDone(sent)) void refresh();
        return { ok: false, error };
      }
      void refresh();
      return { ok: true };
    },
    [refresh],
  );

  const layout = positionsGridLayout(positions.length);
  const shown = positions.slice(shownPage * positionsPerPage, (shownPage + 1) * positionsPerPage);
  // Positions the engine lists under one code are keyed apart, so that no card of an earlier
  // account is left on screen.
  const cardKeys = listKeys(shown.map(positionKey));
  const nearCount = positions.filter(nearStop).length;
  const equity = snapshot?.equity;
  const realized = signedMetric(snapshot?.realized_pnl_today);
  const floating = signedMetric(snapshot?.unrealized_pnl);
  const barsFor = (key: string) => (barMap.tf === view.tf ? (barMap.bars.get(key) ?? []) : []);

  return (
    <div
      data-testid="monitor"
      style={{
        height: "100vh",
        display: "flex",
        flexDirection: "column",
        gap: 8,
        padding: 10,
        background: colors.surface,
        overflow: "hidden",
      }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: 14, flexWrap: "wrap" }}>
        <HeaderMetric
          label="账户权益"
          value={typeof equity === "number" ? `¥${formatNumber(equity, 2)}` : "--"}
        />
        <HeaderMetric label="今日已实现" {...realized} />
        <HeaderMetric label="浮动盈亏" {...floating} />
        <span style={{ flex: 1 }} />
        <div
          style={{ display: "flex", gap: 2 }}
          title="全窗统一的 K 线周期（六格同拍，才能横着比形态）"
        >
          {timeframes.map((tf) => (
            <button
              key={tf}
              type="button"
              style={headerButton(tf === view.tf)}
              onClick={() => changeView((v) => ({ ...v, tf }))}
            >
              {tf}
            </button>
          ))}
        </div>
        <div style={{ display: "flex", alignItems: "center", gap: 4 }}>
          <button
            type="button"
            style={headerButton()}
            disabled={view.zoom <= minZoom}
            title="放大（少画几根）—— 也可以直接在格子上滚轮"
            onClick={() => changeView((v) => ({ ...v, zoom: stepZoom(v.zoom, -1) }))}
          >
            −
          </button>
          <span
            style={{ fontSize: 11, color: colors.text3 }}
            title="每格画最后多少根"
            data-testid="monitor.zoom"
          >
            {view.zoom} 根
          </span>
          <button
            type="button"
            style={headerButton()}
            disabled={view.zoom >= maxZoom}
            title="缩小（多画几根）—— 也可以直接在格子上滚轮"
            onClick={() => changeView((v) => ({ ...v, zoom: stepZoom(v.zoom, 1) }))}
          >
            +
          </button>
        </div>
        <span style={{ fontSize: 11, color: colors.text3 }} data-testid="monitor.count">
          {positions.length} 笔在仓{nearCount > 0 && ` · ${nearCount} 个临近止损`}
        </span>
        <button
          type="button"
          style={headerButton(onTop)}
          title="窗口始终浮在主窗之上"
          onClick={toggleOnTop}
        >
          ⌖ 置顶
        </button>
        <button
          type="button"
          style={headerButton()}
          disabled={refreshing}
          title="立刻重新拉一次持仓与报价（自动刷新每 15 秒一次）"
          onClick={() => void refresh()}
        >
          {refreshing ? "刷新中…" : "刷新"}
        </button>
        <button type="button" style={headerButton()} onClick={closeWindow}>
          ✕
        </button>
      </div>
      {engineDown && (
        <div
          data-testid="monitor.down"
          style={{
            padding: "6px 10px",
            borderRadius: 8,
            fontSize: 11.5,
            color: colors.warn,
            background: "rgba(245,165,36,0.08)",
            border: "1px solid rgba(245,165,36,0.26)",
          }}
        >
          {
            "连不上引擎 —— 这扇窗不显示样本数据。检查主窗「设置 → 引擎地址 / 访问令牌」， 或确认引擎在跑。"
          }
        </div>
      )}
      {message && (
        <div style={{ fontSize: 11.5, color: colors.up }} data-testid="monitor.message">
          {message}
        </div>
      )}
      {shown.length === 0 ? (
        <div style={{ flex: 1, display: "grid", placeItems: "center", textAlign: "center" }}>
          <div>
            <div style={{ fontSize: 15, color: colors.text2 }}>没有在仓</div>
            <div style={{ fontSize: 11.5, color: colors.text5, marginTop: 6 }}>
              出信号开了仓，这里会自动出现
            </div>
          </div>
        </div>
      ) : (
        <div
          data-testid="monitor.grid"
          ref={gridRef}
          style={{
            flex: 1,
            minHeight: 0,
            overflowY: "auto",
            display: "grid",
            gap: 8,
            gridTemplateColumns: `repeat(${layout.cols}, minmax(0, 1fr))`,
            gridAutoRows: "minmax(150px, 1fr)",
          }}
        >
          {shown.map((p, i) => {
            const key = barKey(p);
            return (
              <PositionCard
                key={cardKeys[i]}
                p={p}
                bars={barsFor(key)}
                zoom={view.zoom}
                timeframe={view.tf}
                busy={busy}
                vixMode={vixOn.has(key)}
                vixBars={vixBars.get(key)}
                vixStatus={vixStatus.get(key) ?? ""}
                onJump={jump}
                onClose={closePosition}
                onToggleVix={toggleVix}
              />
            );
          })}
        </div>
      )}
      <div
        style={{
          display: "flex",
          alignItems: "center",
          gap: 12,
          flexWrap: "wrap",
          fontSize: 10,
          color: colors.text5,
        }}
      >
        <span>
          {layout.cols} × {layout.rows}
          {pages === 1 ? ` · ${positions.length} 笔全显示` : ` · 每页 ${positionsPerPage} 笔`}
        </span>
        <LegendItem color={colors.primarySoft} word="成交价（成本）" dashed />
        <LegendItem color={colors.up} word="止损" />
        <LegendItem color={colors.ok} word="止盈" />
        <LegendItem color="#E6C07B" word="MA5" />
        <LegendItem color="#8B949E" word="MA20" />
        <span>贴边 ↑↓ 表示线在视野外 · 滚轮缩放整窗 · 平仓点「平仓 ▾」选档</span>
        {pages > 1 && (
          <span
            style={{ display: "inline-flex", alignItems: "center", gap: 5 }}
            data-testid="monitor.pager"
          >
            <button type="button" disabled={shownPage === 0} onClick={() => setPage(shownPage - 1)}>
              ‹
            </button>
            {Array.from({ length: pages }, (_, i) => {
              const near = positions
                .slice(i * positionsPerPage, (i + 1) * positionsPerPage)
                .some(nearStop);
              return (
                <button
                  key={i}
                  type="button"
                  title={`第 ${i + 1} 页${near ? " · 有临近止损" : ""}`}
                  onClick={() => setPage(i)}
                  style={{
                    width: 6,
                    height: 6,
                    borderRadius: 3,
                    background:
                      i === shownPage
                        ? colors.primarySoft
                        : near
                          ? colors.warn
                          : "rgba(255,255,255,0.16)",
                  }}
                />
              );
            })}
            <span>
              {shownPage + 1}/{pages}
            </span>
            <button
              type="button"
              disabled={shownPage >= pages - 1}
              onClick={() => setPage(shownPage + 1)}
            >
              ›
            </button>
          </span>
        )}
        {lastRefresh && (
          <span data-testid="monitor.refreshed">
            {pad2(lastRefresh.getHours())}:{pad2(lastRefresh.getMinutes())}:
            {pad2(lastRefresh.getSeconds())} 刷新
          </span>
        )}
      </div>
    </div>
  );
}
