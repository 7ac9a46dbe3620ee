import { useCallback, useRef, useState } from "react";

import { api } from "../foundation/api";
import { failureOf } from "../foundation/connection";
import type { Bar, BarSeries, MacdSeries } from "../foundation/records";
import type { FillMarker, IntradayPoint, SignalMarker, TradeSpan } from "../foundation/replies";
import { barsPerChart, chartRequest, chartSignature } from "./deskData";

export interface ChartData {
  bars: readonly Bar[];
  /** symbol|timeframe the bars belong to. */
  pair: string;
  total: number;
  maLines: readonly BarSeries[];
  vmaLines: readonly BarSeries[];
  refLines: readonly BarSeries[];
  macd: MacdSeries | null;
  /** The engine's reason when it flags the bars as untrustworthy ("" without one); else null. */
  quality: string | null;
  markers: readonly SignalMarker[];
  fills: readonly FillMarker[];
  trades: readonly TradeSpan[];
  intraday: readonly IntradayPoint[];
  dropped: readonly unknown[];
  loading: boolean;
}

const none: readonly never[] = [];

const initial: ChartData = {
  bars: none,
  pair: "",
  total: 0,
  maLines: none,
  vmaLines: none,
  refLines: none,
  macd: null,
  quality: null,
  markers: none,
  fills: none,
  trades: none,
  intraday: none,
  dropped: none,
  loading: true,
};

/** Bars in the intraday view: those within the intraday points' span, when there are two. */
export function intradayBars(
  bars: readonly Bar[],
  points: readonly IntradayPoint[],
): readonly Bar[] {
  if (points.length < 2) return bars;
  const from = points[0]!.ts;
  const to = points[points.length - 1]!.ts;
  return bars.filter((b) => b.close_ts >= from && b.close_ts <= to);
}

export function useChartData(symbol: string, timeframe: string) {
  const [data, setData] = useState<ChartData>(initial);
  const shown = useRef({ symbol, timeframe });
  shown.current = { symbol, timeframe };
  const requests = useRef(0);
  const signature = useRef("");

  const loadChart = useCallback(async (reset: boolean) => {
    const { symbol: sym, timeframe: tf } = shown.current;
    if (!sym) return;
    const id = ++requests.current;
    const pair = `${sym}|${tf}`;
    const timeshare = tf === "分时";
    if (reset) {
      signature.current = "";
      setData((d) => ({ ...d, loading: true, bars: none }));
    }
    const want = chartRequest(tf);
    const [barsReply, markerReply, intradayReply] = await Promise.all([
      api.bars(sym, want.timeframe, barsPerChart, want),
      api.markers(sym, want.timeframe),
      timeshare ? api.intraday(sym) : Promise.resolve(null),
    ]);
    // A newer request, or another symbol or timeframe, makes these replies stale.
    const now = shown.current;
    if (id !== requests.current || now.symbol !== sym || now.timeframe !== tf) return;

    // A failed read never puts its empty stand-in on the chart, which would read as a symbol
    // without bars or signals: a quiet reload keeps what the chart shows, and a reset stays
    // loading, with nothing of the bars before it, until a later reload succeeds.
    const barsFailed = failureOf(barsReply) !== null;
    const keepBars =
      !reset && (barsFailed || (intradayReply !== null && failureOf(intradayReply) !== null));
    const keepMarkers = !reset && failureOf(markerReply) !== null;
    if (keepBars && keepMarkers) return;

    const points = timeshare ? (intradayReply?.points ?? none) : none;
    const bars = timeshare ? intradayBars(barsReply.bars, points) : barsReply.bars;
    const sig = chartSignature(pair, bars);
    const changed = !keepBars && (reset || sig !== signature.current);
    if (changed) signature.current = sig;
    const q = barsReply.quality;
    setData((d) => ({
      ...d,
      // An unchanged reply keeps the drawn bars and the series computed from them.
      ...(changed && {
        bars,
        macd: timeshare ? null : barsReply.macd,
        maLines: timeshare ? none : barsReply.ma,
        vmaLines: barsReply.vma,
        refLines: timeshare ? none : barsReply.ref_ma,
      }),
      ...(!keepBars && {
        pair,
        total: barsReply.total,
        quality: q && q.ok === false ? (q.reason ?? "") : null,
        intraday: points,
      }),
      ...(!keepMarkers && {
        markers: markerReply.markers,
        fills: markerReply.fills,
        trades: markerReply.trades,
        dropped: markerReply.dropped,
      }),
      loading: keepBars || barsFailed ? d.loading : false,
    }));
  }, []);

  return { data, loadChart };
}
