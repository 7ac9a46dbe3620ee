// A page for scripts/bench.d/trade: mounts the K-line chart, or a bare chart with the same bars,
// and counts every series data reset so a reload with unchanged data can be shown to do none.

import "../../reactOnPreact";

import {
  CandlestickSeries,
  createChart,
  HistogramSeries,
  type ISeriesApi,
  type SeriesType,
  type UTCTimestamp,
} from "lightweight-charts";
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";

import type { Bar, BarSeries, MacdSeries } from "../../foundation/records";
import type { FillMarker, SignalMarker, TradeSpan } from "../../foundation/replies";
import { KlineChart } from "../chart/KlineChart";
import { axisOrigin } from "../chart/timeAxis";

let setDataCalls = 0;
{
  const probe = createChart(document.createElement("div"));
  const proto = Object.getPrototypeOf(probe.addSeries(CandlestickSeries)) as ISeriesApi<SeriesType>;
  const original = proto.setData;
  proto.setData = function (this: ISeriesApi<SeriesType>, data) {
    setDataCalls++;
    return original.call(this, data);
  };
  probe.remove();
}

function makeBars(n: number): Bar[] {
  const end = 1_790_000_040;
  return Array.from({ length: n }, (_, i) => {
    const mid = 570 + 25 * Math.sin(i / 15) + 8 * Math.sin(i / 3.7);
    return {
      close_ts: end - (n - 1 - i) * 60,
      open: mid - 1,
      high: mid + 3,
      low: mid - 3,
      close: mid + 1,
      volume: 100 + (i % 50),
      trading_day: "2026-10-15",
    };
  });
}

function series(bars: readonly Bar[], period: number): number[] {
  return bars.map(
    (_, i) =>
      bars.slice(Math.max(0, i - period + 1), i + 1).reduce((s, b) => s + b.close, 0) /
      Math.min(period, i + 1),
  );
}

interface Dataset {
  bars: Bar[];
  markers: SignalMarker[];
  fills: FillMarker[];
  trades: TradeSpan[];
  ma: BarSeries[];
  vma: BarSeries[];
  macd: MacdSeries;
}

function dataset(n: number): Dataset {
  const bars = makeBars(n);
  const at = (k: number, count: number) => bars[Math.floor(((k + 0.5) * n) / count)]!;
  const markers = Array.from({ length: 200 }, (_, k) => {
    const b = at(k, 200);
    return {
      bucket_ts: b.close_ts,
      trigger_price: b.close,
      direction: k % 3 ? "long" : "short",
      dedup_key: `m${k}`,
      count: k % 7 ? 1 : 3,
    };
  });
  const trades: TradeSpan[] = Array.from({ length: 25 }, (_, k) => ({
    entry: { bucket_ts: at(2 * k, 50).close_ts, price: at(2 * k, 50).close },
    exit: { bucket_ts: at(2 * k + 1, 50).close_ts, price: at(2 * k + 1, 50).close },
    pnl_pct: k % 2 ? 1.2 : -0.6,
    signal_key: `m${k * 8}`,
    open: false,
  }));
  const fills = trades.flatMap((t, k) => [
    { kind: "entry", bucket_ts: t.entry.bucket_ts, price: t.entry.price, signal_key: t.signal_key },
    {
      kind: k % 2 ? "target" : "stop",
      bucket_ts: t.exit!.bucket_ts,
      price: t.exit!.price,
      signal_key: t.signal_key,
    },
  ]);
  const slow = series(bars, 26);
  const dif = series(bars, 12).map((v, i) => v - slow[i]!);
  return {
    bars,
    markers,
    fills,
    trades,
    ma: [5, 20, 60].map((p) => ({ label: `MA${p}`, values: series(bars, p) })),
    vma: [{ label: "VMA20", values: bars.map((b) => b.volume) }],
    macd: {
      label: "MACD(12,26,9)",
      dif,
      dea: dif.map((v) => v * 0.8),
      hist: dif.map((v) => v * 0.2),
    },
  };
}

const host = document.getElementById("root")!;
let root = createRoot(host);
let current: Dataset | null = null;
let bare: ReturnType<typeof createChart> | null = null;

const frames = (n: number) =>
  new Promise<void>((done) => {
    const step = (left: number) =>
      left === 0 ? done() : requestAnimationFrame(() => step(left - 1));
    step(n);
  });

/** A part of the K-line chart that a mount may leave out, to show what each costs. */
export type ChartPart = "averages" | "macd" | "markers";

function render(
  d: Dataset,
  markers = d.markers,
  fills = d.fills,
  trades = d.trades,
  without: readonly ChartPart[] = [],
) {
  const off = (part: ChartPart) => without.includes(part);
  flushSync(() =>
    root.render(
      <KlineChart
        symbol="CN.INE.sc2612"
        timeframe="1m"
        bars={d.bars}
        markers={off("markers") ? [] : markers}
        fills={off("markers") ? [] : fills}
        trades={off("markers") ? [] : trades}
        dropped={[]}
        total={d.bars.length}
        loading={false}
        maLines={off("averages") ? [] : d.ma}
        vmaLines={off("averages") ? [] : d.vma}
        macd={off("macd") ? null : d.macd}
      />,
    ),
  );
}

const bench = {
  prepare(n: number) {
    current = dataset(n);
  },
  async mountKline(without: readonly ChartPart[] = []) {
    const d = current!;
    render(d, d.markers, d.fills, d.trades, without);
    await frames(3);
  },
  async mountBare() {
    const d = current!;
    bare = createChart(host, { width: host.clientWidth, height: host.clientHeight });
    bare.addSeries(CandlestickSeries).setData(
      d.bars.map((b, i) => ({
        time: (axisOrigin + 60 * i) as UTCTimestamp,
        open: b.open,
        high: b.high,
        low: b.low,
        close: b.close,
      })),
    );
    bare
      .addSeries(HistogramSeries, {}, 1)
      .setData(
        d.bars.map((b, i) => ({ time: (axisOrigin + 60 * i) as UTCTimestamp, value: b.volume })),
      );
    await frames(3);
  },
  /** A 15 s reload whose bars did not change: the same bars, fresh marker lists. */
  async reload() {
    const d = current!;
    render(
      d,
      d.markers.map((m) => ({ ...m })),
      d.fills.map((f) => ({ ...f })),
      d.trades.map((t) => ({ ...t })),
    );
    await frames(3);
  },
  async unmount() {
    flushSync(() => root.unmount());
    root = createRoot(host);
    bare?.remove();
    bare = null;
    await frames(2);
  },
  frames,
  setDataCalls: () => setDataCalls,
};

Object.assign(window, { bench });
