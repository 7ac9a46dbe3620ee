import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from "react";

import { useCloseOnPressOutside } from "../../foundation/pressOutside";
import { positionKey, type Bar, type Position } from "../../foundation/records";
import { chartColors, colors } from "../../foundation/theme";
import { lotsForFraction } from "../paper/paperMath";
import { targetsOf } from "../lines/positionLines";
import { CandleSparkline, ma20Color, ma5Color } from "./CandleSparkline";
import {
  barKey,
  crossState,
  formatCardPercent,
  formatCardPrice,
  isNearStop,
  lineProgress,
  movingAverage,
  percentile,
} from "./monitorMath";

export type CloseReply = { ok: true } | { ok: false; error: string };

export interface PositionCardProps {
  p: Position;
  bars: readonly Bar[];
  zoom: number;
  timeframe: string;
  busy: boolean;
  vixMode: boolean;
  vixBars: readonly { close: number; open?: unknown; high?: unknown; low?: unknown }[] | undefined;
  vixStatus: string;
  onJump: (key: string) => void;
  onClose: (id: string, fraction: number) => Promise<CloseReply>;
  onToggleVix: (key: string) => void;
}

const clickDelayMs = 200;
const narrowWidth = 215;
const freshCross = 8;
const minus = "\u2212";

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

export function SideTag({
  option,
  isCall,
  direction,
}: {
  option: boolean;
  isCall?: boolean;
  direction: string;
}) {
  const up = option ? !!isCall : direction === "long";
  const text = option ? (isCall ? "认购" : "认沽") : up ? "多" : "空";
  return (
    <span
      style={{
        fontSize: 9,
        padding: "1px 5px",
        borderRadius: 4,
        color: up ? colors.up : colors.down,
        background: up ? "rgba(245,71,92,0.12)" : "rgba(34,197,94,0.12)",
      }}
    >
      {text}
    </span>
  );
}

export function LineProgress(props: {
  entry: number | null;
  current: number | null;
  stop: number | null;
  target: number | null;
  targetArmed?: boolean;
  moreTargets?: number;
}) {
  const { entry, current, stop, target, targetArmed = true, moreTargets = 0 } = props;
  const g = lineProgress(entry, current, stop, target);
  if (g.kind === "none") return <div style={{ fontSize: 9.5, color: colors.text5 }}>未设线</div>;
  if (g.kind === "noEntry")
    return <div style={{ fontSize: 9.5, color: colors.text5 }}>缺成交价</div>;
  const middle = [
    g.toStop != null ? `距止损 ${g.toStop.toFixed(1)}%` : "",
    g.toTarget != null ? `距止盈 ${g.toTarget.toFixed(1)}%` : "",
  ].filter(Boolean);
  return (
    <div data-testid="monitor.progress">
      <div
        style={{
          position: "relative",
          height: 4,
          borderRadius: 2,
          background:
            "linear-gradient(90deg, rgba(245,71,92,0.5), rgba(255,255,255,0.07) 48%, rgba(255,255,255,0.07) 52%, rgba(38,217,164,0.5))",
        }}
      >
        {g.entryPct != null && (
          <span
            style={{
              position: "absolute",
              left: `${g.entryPct}%`,
              top: -2,
              width: 2,
              height: 8,
              background: colors.primarySoft,
            }}
          />
        )}
        {g.currentPct != null && (
          <span
            data-testid="monitor.current"
            style={{
              position: "absolute",
              left: `calc(${g.currentPct}% - 4px)`,
              top: -7,
              width: 0,
              height: 0,
              borderLeft: "4px solid transparent",
              borderRight: "4px solid transparent",
              borderTop: `6px solid ${colors.text1}`,
            }}
          />
        )}
      </div>
      <div
        style={{
          display: "flex",
          justifyContent: "space-between",
          gap: 4,
          fontSize: 9.5,
          color: colors.text5,
          marginTop: 3,
        }}
      >
        <span style={{ color: colors.up }}>
          止损 {stop && stop > 0 ? formatCardPrice(stop) : "未设"}
        </span>
        <span>{middle.join(" · ")}</span>
        <span style={{ color: colors.ok }}>
          {target && target > 0 && !targetArmed && (
            <span style={{ color: colors.warn }}>待回踩 · </span>
          )}
          止盈 {target && target > 0 ? formatCardPrice(target) : "未设"}
          {moreTargets > 0 && <span style={{ color: colors.text5 }}> +{moreTargets}</span>}
        </span>
      </div>
    </div>
  );
}

const fractions = [
  { label: "全平", fraction: 1 },
  { label: "平 1/2", fraction: 0.5 },
  { label: "平 1/3", fraction: 1 / 3 },
] as const;

export function MiniCloseMenu(props: {
  held: number;
  disabled: boolean;
  fire: (fraction: number) => Promise<CloseReply>;
}) {
  const [open, setOpen] = useState(false);
  const [running, setRunning] = useState<number | null>(null);
  const [error, setError] = useState("");
  const box = useRef<HTMLDivElement>(null);
  useCloseOnPressOutside(open, setOpen, box);
  const stop = (e: MouseEvent) => e.stopPropagation();
  const choose = async (fraction: number) => {
    setRunning(fraction);
    const reply = await props.fire(fraction);
    setRunning(null);
    if (reply.ok) setOpen(false);
    else setError(reply.error || "平仓失败");
  };
  return (
    <div ref={box} style={{ position: "relative" }} onClick={stop} onDoubleClick={stop}>
      <button
        type="button"
        title="按最新报价平仓，可只平一部分"
        disabled={props.disabled || running !== null}
        onClick={() => {
          setError("");
          setOpen((v) => !v);
        }}
        style={{
          fontSize: 10,
          padding: "1px 6px",
          borderRadius: 5,
          border: `1px solid ${open ? colors.up : colors.line}`,
          background: open ? "rgba(245,71,92,0.12)" : "transparent",
          color: colors.up,
          opacity: props.disabled ? 0.45 : 1,
        }}
      >
        平仓 ▾
      </button>
      {open && (
        <div
          role="menu"
          style={{
            position: "absolute",
            right: 0,
            top: "calc(100% + 3px)",
            zIndex: 10,
            minWidth: 110,
            padding: 3,
            borderRadius: 7,
            background: colors.hover,
            border: `1px solid ${colors.lineStrong}`,
          }}
        >
          {fractions.map((f) => (
            <button
              key={f.label}
              type="button"
              role="menuitem"
              disabled={running !== null}
              onClick={() => void choose(f.fraction)}
              style={{
                display: "flex",
                justifyContent: "space-between",
                width: "100%",
                padding: "4px 6px",
                fontSize: 11,
              }}
            >
              <span style={{ color: running === f.fraction ? colors.warn : colors.text2 }}>
                {running === f.fraction ? "平仓中…" : f.label}
              </span>
              <span style={{ color: colors.text5 }}>
                {f.fraction === 1 ? props.held : lotsForFraction(props.held, f.fraction)} 手
              </span>
            </button>
          ))}
          {error && (
            <div style={{ fontSize: 10, color: colors.up, padding: "3px 6px" }}>{error}</div>
          )}
        </div>
      )}
    </div>
  );
}

function useSize<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  const [size, setSize] = useState({ width: 0, height: 96 });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      if (!entry) return;
      setSize({
        width: Math.round(entry.contentRect.width),
        height: Math.max(40, Math.round(entry.contentRect.height)),
      });
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return [ref, size] as const;
}

export function PositionCard(props: PositionCardProps) {
  const { p, zoom, timeframe, vixMode } = props;
  const option = p.instrument === "option";
  const key = barKey(p);
  const id = positionKey(p);
  const [hover, setHover] = useState(false);
  const [cardRef, cardSize] = useSize<HTMLDivElement>();
  const [chartRef, chartSize] = useSize<HTMLDivElement>();
  const clickTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(clickTimer.current), []);

  const entry = num(option ? p.entry_underlying : p.avg_price);
  const current = num(option ? p.mark_underlying : p.last_price);
  const stop = num(p.stop);
  const targets = targetsOf(p);
  const target = num(targets[0]?.price ?? p.target);
  const armedBar = targets[0]?.armed ?? p.target_armed ?? true;
  const held = Math.abs(p.qty ?? 0);
  const daysLeft =
    num(p.days_left) ??
    (p.expiry
      ? Math.round((new Date(`${p.expiry}T00:00:00`).getTime() - Date.now()) / 86_400_000)
      : null);
  const pnl = num(p.unrealized_pnl);
  const profitColor = (pnl ?? 0) >= 0 ? colors.up : colors.down;
  const near = isNearStop(current, stop);
  const narrow = cardSize.width > 0 && cardSize.width < narrowWidth;

  const series = (vixMode ? (props.vixBars ?? []) : props.bars) as readonly Bar[];
  const count = Math.min(zoom, series.length);
  const drawn = count > 0 ? series.slice(-count) : [];
  const ma5 = count > 0 ? movingAverage(series, 5).slice(-count) : [];
  const ma20 = count > 0 ? movingAverage(series, 20).slice(-count) : [];
  const cross = crossState(ma5, ma20);
  const tfText = vixMode ? "1d" : timeframe;
  const crossWord = cross.dir === "up" ? "金叉" : "死叉";
  const hasAverages = cross.a !== null && cross.b !== null;

  const onClick = (e: MouseEvent) => {
    if ((e.target as HTMLElement).closest("button") || !key) return;
    clearTimeout(clickTimer.current);
    clickTimer.current = setTimeout(() => props.onToggleVix(key), clickDelayMs);
  };
  const onDoubleClick = () => {
    clearTimeout(clickTimer.current);
    if (key) props.onJump(key);
  };

  return (
    <div
      ref={cardRef}
      data-testid="monitor.card"
      data-key={key}
      title={
        key ? `单击：${vixMode ? "切回价格" : "看 VIX 隐波"} · 双击：主窗跳到 ${key}` : undefined
      }
      onClick={onClick}
      onDoubleClick={onDoubleClick}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        display: "flex",
        flexDirection: "column",
        gap: 6,
        minHeight: 0,
        padding: 8,
        borderRadius: 9,
        background: colors.card,
        border: `1px solid ${near ? "rgba(245,165,36,0.35)" : colors.line}`,
        userSelect: "none",
      }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: 6 }}>
        <span
          style={{
            fontSize: 12.5,
            fontWeight: 700,
            overflow: "hidden",
            textOverflow: "ellipsis",
            whiteSpace: "nowrap",
          }}
        >
          {id}
        </span>
        <SideTag option={option} isCall={p.is_call} direction={p.direction} />
        <span style={{ flex: 1 }} />
        {hover && (
          <MiniCloseMenu
            held={held}
            disabled={props.busy}
            fire={(fraction) => props.onClose(id, fraction)}
          />
        )}
        {daysLeft !== null && daysLeft >= 0 && (
          <span style={{ fontSize: 10, color: colors.text4 }}>剩 {daysLeft} 天</span>
        )}
      </div>
      <div
        style={{ display: "flex", alignItems: "baseline", gap: 5, fontSize: 12 }}
        className="tnum"
      >
        <span title={p.avg_price > 0 ? `成交 ${formatCardPrice(p.avg_price)}` : undefined}>
          {!narrow && (
            <>
              <span style={{ color: colors.text3 }}>
                {p.avg_price > 0 ? formatCardPrice(p.avg_price) : "--"}
              </span>
              <span style={{ color: colors.text5 }}> → </span>
            </>
          )}
          {typeof p.last_price === "number" ? (
            <b style={{ color: profitColor }}>{formatCardPrice(p.last_price)}</b>
          ) : (
            <span style={{ color: colors.text5 }}>待行情</span>
          )}
        </span>
        <span style={{ flex: 1 }} />
        <b style={{ color: profitColor }}>
          {pnl === null ? "--" : `${pnl >= 0 ? "+" : minus}${formatCardPrice(Math.abs(pnl), 0)}`}
        </b>
        {typeof p.unrealized_pct === "number" && (
          <span style={{ fontSize: 10, color: profitColor }}>
            {formatCardPercent(p.unrealized_pct)}
          </span>
        )}
      </div>
      <div
        ref={chartRef}
        style={{
          position: "relative",
          flex: 1,
          minHeight: 40,
          borderRadius: 6,
          background: chartColors.bg,
          overflow: "hidden",
        }}
      >
        {drawn.length > 0 && (
          <CandleSparkline
            bars={drawn}
            height={chartSize.height}
            entry={vixMode ? null : entry}
            stop={vixMode ? null : stop}
            target={vixMode ? null : target}
            targetArmed={p.target_armed ?? true}
            ma5={ma5}
            ma20={ma20}
          />
        )}
        <div
          title={
            hasAverages
              ? `MA5 ${formatCardPrice(cross.a!)} / MA20 ${formatCardPrice(cross.b!)}` +
                (cross.dir ? ` · ${crossWord}发生在 ${cross.ago} 根 ${tfText} 前` : "")
              : `均线需要至少 20 根 ${tfText} bar`
          }
          style={{
            position: "absolute",
            top: 3,
            left: 3,
            padding: "1px 4px",
            borderRadius: 4,
            fontSize: 8.5,
            background: "rgba(14,17,22,0.72)",
            display: "flex",
            gap: 5,
          }}
        >
          {vixMode ? (
            <b style={{ color: colors.warn }}>VIX · 日线</b>
          ) : (
            <span style={{ color: colors.text4 }}>{timeframe}</span>
          )}
          {hasAverages ? (
            <>
              <span style={{ color: ma5Color }}>MA5 {formatCardPrice(cross.a!)}</span>
              <span style={{ color: ma20Color }}>MA20 {formatCardPrice(cross.b!)}</span>
              {cross.bull !== null && (
                <b
                  style={{ color: cross.bull ? colors.up : colors.down }}
                  data-testid="monitor.cross"
                >
                  {cross.dir && cross.ago !== null && cross.ago <= freshCross
                    ? `${crossWord}${cross.ago}`
                    : cross.bull
                      ? "多"
                      : "空"}
                </b>
              )}
            </>
          ) : (
            <span style={{ color: colors.text4 }}>均线待足 20 根</span>
          )}
        </div>
        {near && !vixMode && (
          <span
            style={{
              position: "absolute",
              left: 3,
              bottom: 3,
              fontSize: 8.5,
              padding: "1px 4px",
              borderRadius: 4,
              color: colors.warn,
              background: "rgba(245,165,36,0.14)",
            }}
          >
            临近止损
          </span>
        )}
        {drawn.length === 0 && (
          <div
            style={{
              position: "absolute",
              inset: 0,
              display: "grid",
              placeItems: "center",
              fontSize: 11,
              color: colors.text5,
            }}
          >
            {vixMode ? props.vixStatus : "标的行情未到"}
          </div>
        )}
      </div>
      {vixMode ? (
        <div style={{ fontSize: 10, color: colors.text3 }}>
          {drawn.length > 0 ? (
            <>
              隐波 {formatCardPrice(series.at(-1)!.close)}{" "}
              <span style={{ color: colors.text5 }}>·</span> 一年分位 {percentile(series) ?? "--"}%
            </>
          ) : (
            "取隐波…"
          )}
        </div>
      ) : (
        <LineProgress
          entry={entry}
          current={current}
          stop={stop}
          target={target}
          targetArmed={armedBar}
          moreTargets={Math.max(0, targets.length - 1)}
        />
      )}
    </div>
  );
}
