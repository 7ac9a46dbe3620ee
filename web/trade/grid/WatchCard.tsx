import { memo, useEffect, useState } from "react";

import { api } from "../../foundation/api";
import { formatAgo } from "../../foundation/format";
import type { Bar, BarSeries } from "../../foundation/records";
import type { IntradayPoint, WatchEntry } from "../../foundation/replies";
import { colors, radii } from "../../foundation/theme";
import { MiniChart, type PosMark } from "./MiniChart";
import { barsToShow, dayChange, formatPriceAuto, shortSymbol } from "./watchGridData";

export interface WatchCardProps {
  entry: WatchEntry;
  mark?: PosMark;
  timeframe: string;
  tick: number;
  poke: number;
  busy: boolean;
  isSeen: (key: string) => boolean;
  onPin: (entry: WatchEntry) => void;
  onOpen: (entry: WatchEntry) => void;
}

interface CardData {
  bars: readonly Bar[];
  points: readonly IntradayPoint[];
  ma: readonly BarSeries[];
  ref: readonly BarSeries[];
  vma: readonly BarSeries[];
  loaded: boolean;
}

// In a narrow card the name and then the price give way, cut with an ellipsis; the change and
// the pin button keep their width. The name's far larger shrink factor makes it take nearly all
// of the squeeze until it is down to its first letters.
const shrinkable = {
  minWidth: 0,
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
} as const;
const shrinkingName = { ...shrinkable, minWidth: 28, flexShrink: 1000 } as const;

const emptyData: CardData = { bars: [], points: [], ma: [], ref: [], vma: [], loaded: false };

export const WatchCard = memo(function WatchCard(props: WatchCardProps) {
  const { entry, mark, timeframe, tick, poke, busy, isSeen, onPin, onOpen } = props;
  const [data, setData] = useState<CardData>(emptyData);
  const [hovered, setHovered] = useState(false);
  const timeshare = timeframe === "分时";
  const { symbol } = entry;

  useEffect(() => {
    let alive = true;
    void Promise.all([
      api.bars(
        symbol,
        timeshare ? "1m" : timeframe,
        240,
        timeshare ? {} : { ma: "5,20", vma: "20" },
      ),
      timeshare ? api.intraday(symbol) : Promise.resolve(null),
    ]).then(([reply, intraday]) => {
      if (!alive) return;
      setData({
        bars: barsToShow(reply.bars, timeshare),
        points: timeshare ? (intraday?.points ?? []) : [],
        ma: timeshare ? [] : reply.ma,
        ref: timeshare ? [] : reply.ref_ma,
        vma: timeshare ? [] : reply.vma,
        loaded: true,
      });
    });
    return () => {
      alive = false;
    };
  }, [symbol, timeframe, timeshare, tick, poke]);

  const unseen = !!entry.dedup_key && !isSeen(entry.dedup_key);
  const last = data.bars[data.bars.length - 1];
  const change = dayChange(data.bars);
  const failed = data.loaded && data.bars.length === 0;
  const tooltip = `${symbol}${
    entry.known && !entry.watched ? "（无规则盯，图会是空的）" : !entry.known ? "（未注册）" : ""
  } · 双击打开大图`;

  return (
    <div
      data-testid="grid.card"
      data-symbol={symbol}
      title={tooltip}
      onDoubleClick={() => onOpen(entry)}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      style={{
        display: "flex",
        flexDirection: "column",
        minHeight: 0,
        background: colors.card,
        border: `1px solid ${hovered ? colors.primary : colors.lineStrong}`,
        borderRadius: radii.chip,
        overflow: "hidden",
        opacity: busy ? 0.6 : 1,
      }}
    >
      <div
        style={{
          display: "flex",
          alignItems: "center",
          gap: 4,
          padding: "6px 8px 2px",
          borderLeft: unseen ? `3px solid ${colors.primary}` : undefined,
          fontSize: 12,
        }}
      >
        <button
          type="button"
          title="点开在主图查看"
          onClick={() => onOpen(entry)}
          style={{
            ...shrinkingName,
            fontWeight: 700,
            color: unseen ? colors.primarySoft : entry.known ? colors.text1 : colors.text4,
          }}
        >
          {shortSymbol(symbol)}
        </button>
        {entry.direction === "long" && (
          <span
            style={{
              flex: "none",
              fontSize: 10,
              padding: "0 4px",
              borderRadius: 4,
              background: "rgba(245,71,92,0.14)",
              color: colors.up,
            }}
          >
            多
          </span>
        )}
        {entry.direction === "short" && (
          <span
            style={{
              flex: "none",
              fontSize: 10,
              padding: "0 4px",
              borderRadius: 4,
              background: "rgba(34,197,94,0.14)",
              color: colors.down,
            }}
          >
            空
          </span>
        )}
        <span className="tnum" style={{ ...shrinkable, marginLeft: "auto", color: colors.text1 }}>
          {last ? formatPriceAuto(last.close) : "—"}
        </span>
        {change === null ? (
          <span style={{ flex: "none", color: colors.text5 }}>—</span>
        ) : (
          <span
            className="tnum"
            data-testid="grid.change"
            style={{ flex: "none", color: change >= 0 ? colors.up : colors.down }}
          >
            {change >= 0 ? "+" : ""}
            {change.toFixed(2)}%
          </span>
        )}
        <button
          type="button"
          data-testid="grid.pin"
          title={entry.pinned ? "取消钉住" : "钉住（永不被挤掉）"}
          onClick={(e) => {
            e.stopPropagation();
            onPin(entry);
          }}
          onDoubleClick={(e) => e.stopPropagation()}
          style={{
            flex: "none",
            opacity: entry.pinned ? 1 : 0.25,
            filter: entry.pinned ? undefined : "grayscale(1)",
          }}
        >
          📌
        </button>
      </div>
      <div
        style={{
          display: "flex",
          alignItems: "center",
          padding: "0 8px 4px",
          fontSize: 10.5,
          color: colors.text4,
        }}
      >
        {entry.known ? (
          entry.watched ? (
            <span className="mono">{entry.rule_id || "手动钉住"}</span>
          ) : (
            <span style={{ color: colors.warn }}>无规则盯</span>
          )
        ) : (
          <span style={{ color: colors.warn }}>未注册</span>
        )}
        <span style={{ flex: 1 }} />
        <span>
          {entry.fired_at != null
            ? formatAgo(entry.fired_at)
            : entry.watched
              ? "等待触发"
              : "无规则"}
        </span>
      </div>
      <div style={{ flex: 1, minHeight: 0, position: "relative" }}>
        {failed ? (
          <div
            style={{
              position: "absolute",
              inset: 0,
              display: "grid",
              placeItems: "center",
              color: colors.text5,
              fontSize: 11,
            }}
          >
            行情加载失败
          </div>
        ) : data.loaded ? (
          <MiniChart
            symbol={symbol}
            bars={data.bars}
            points={data.points}
            maLines={data.ma}
            refLines={data.ref}
            vmaLines={data.vma}
            mark={mark}
            mode={timeshare ? "timeshare" : "candles"}
          />
        ) : null}
      </div>
    </div>
  );
});
