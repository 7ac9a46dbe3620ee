import {
  AreaSeries,
  CandlestickSeries,
  createChart,
  HistogramSeries,
  LineSeries,
  LineStyle,
  type IChartApi,
  type IPriceLine,
  type ISeriesApi,
  type LineData,
  type UTCTimestamp,
} from "lightweight-charts";
import { useEffect, useRef } from "react";

import type { Bar, BarSeries } from "../../foundation/records";
import type { IntradayPoint } from "../../foundation/replies";
import { chartColors, colors } from "../../foundation/theme";
import { candlePoint, volumePoint } from "../chart/barPoints";
import { dedupeSteps, maColor, refMaColor } from "../chart/chartMath";
import { fillPool, type LinePool, type PoolLine } from "../chart/chartSetup";
import { formatPriceAuto, toChartTime } from "./watchGridData";

export interface PosMark {
  entry?: number | null;
  stop?: number | null;
  target?: number | null;
}

export interface MiniChartProps {
  symbol: string;
  bars: readonly Bar[];
  points: readonly IntradayPoint[];
  maLines: readonly BarSeries[];
  refLines: readonly BarSeries[];
  vmaLines: readonly BarSeries[];
  mark?: PosMark;
  mode: "candles" | "timeshare";
}

interface MiniParts {
  chart: IChartApi;
  main: ISeriesApi<"Candlestick"> | ISeriesApi<"Area">;
  average: ISeriesApi<"Line"> | null;
  volume: ISeriesApi<"Histogram">;
  maPool: LinePool;
  refPool: LinePool;
  vmaPool: LinePool;
  marks: IPriceLine[];
  fitKey: string;
}

const t = (n: number) => n as UTCTimestamp;

/** Keeps the first item of each time: the mini chart's series need strictly increasing times. */
function firstPerTime<T>(
  items: readonly T[],
  timeOf: (item: T) => number,
): { item: T; time: number; index: number }[] {
  const out: { item: T; time: number; index: number }[] = [];
  let last = -Infinity;
  for (let index = 0; index < items.length; index++) {
    const item = items[index]!;
    const time = timeOf(item);
    if (time <= last) continue;
    out.push({ item, time, index });
    last = time;
  }
  return out;
}

const lastValue = (l: BarSeries) => {
  for (let i = l.values.length - 1; i >= 0; i--) {
    const v = l.values[i];
    if (v != null) return v;
  }
  return null;
};

export function MiniChart({
  symbol,
  bars,
  points,
  maLines,
  refLines,
  vmaLines,
  mark,
  mode,
}: MiniChartProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const partsRef = useRef<MiniParts | null>(null);

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const chart = createChart(host, {
      autoSize: true,
      layout: {
        background: { color: chartColors.bg },
        textColor: colors.text5,
        fontSize: 9.5,
        fontFamily: "inherit",
        attributionLogo: false,
      },
      grid: { vertLines: { visible: false }, horzLines: { visible: false } },
      rightPriceScale: { visible: false, scaleMargins: { top: 0.06, bottom: 0.26 } },
      leftPriceScale: { visible: false },
      timeScale: { visible: false },
      crosshair: { vertLine: { visible: false }, horzLine: { visible: false } },
      handleScroll: false,
      handleScale: false,
    });
    const quiet = { priceLineVisible: false, lastValueVisible: false } as const;
    const main =
      mode === "timeshare"
        ? chart.addSeries(AreaSeries, {
            ...quiet,
            lineColor: colors.primary,
            lineWidth: 1,
            topColor: "rgba(76,125,255,0.16)",
            bottomColor: "rgba(76,125,255,0)",
          })
        : chart.addSeries(CandlestickSeries, {
            ...quiet,
            upColor: colors.up,
            wickUpColor: colors.up,
            downColor: colors.down,
            wickDownColor: colors.down,
            borderVisible: false,
          });
    const average =
      mode === "timeshare"
        ? chart.addSeries(LineSeries, {
            ...quiet,
            color: "#f5a623",
            lineWidth: 1,
            crosshairMarkerVisible: false,
          })
        : null;
    const volume = chart.addSeries(HistogramSeries, {
      ...quiet,
      priceScaleId: "vol",
      priceFormat: { type: "volume" },
    });
    chart.priceScale("vol").applyOptions({ scaleMargins: { top: 0.74, bottom: 0 } });
    partsRef.current = {
      chart,
      main,
      average,
      volume,
      maPool: { series: [], sizes: [] },
      refPool: { series: [], sizes: [] },
      vmaPool: { series: [], sizes: [] },
      marks: [],
      fitKey: "",
    };
    return () => {
      partsRef.current = null;
      chart.remove();
    };
  }, [mode]);

  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    const shown = firstPerTime(bars, (b) => toChartTime(b.close_ts, symbol));
    if (mode === "timeshare") {
      const pts = firstPerTime(
        points.filter((p) => p.price > 0),
        (p) => toChartTime(p.ts, symbol),
      );
      (parts.main as ISeriesApi<"Area">).setData(
        pts.map(({ item, time }) => ({ time: t(time), value: item.price })),
      );
      parts.average?.setData(
        pts
          .filter(({ item }) => item.avg != null && item.avg > 0)
          .map(({ item, time }) => ({ time: t(time), value: item.avg! })),
      );
      if (pts.length > 0) parts.chart.timeScale().fitContent();
    } else {
      (parts.main as ISeriesApi<"Candlestick">).setData(
        shown.map(({ item, time }) => candlePoint(item, t(time))),
      );
    }
    parts.volume.setData(shown.map(({ item, time }) => volumePoint(item, t(time))));

    const pool = (
      lines: readonly BarSeries[],
      color: (l: BarSeries, i: number) => string,
      width: 1 | 2,
      steps = false,
    ): PoolLine[] =>
      lines.map((l, i) => {
        const pts: LineData<UTCTimestamp>[] = [];
        shown.forEach(({ time, index }) => {
          const v = l.values[index];
          if (v != null) pts.push({ time: t(time), value: v });
        });
        return { color: color(l, i), width, points: steps ? [...dedupeSteps(pts)] : pts };
      });
    fillPool(
      parts.chart,
      parts.vmaPool,
      pool(vmaLines, () => "#8B949E", 1),
      0,
    );
    for (const s of parts.vmaPool.series) s.applyOptions({ priceScaleId: "vol" });
    fillPool(
      parts.chart,
      parts.maPool,
      pool(maLines, (_l, i) => maColor(i), 2),
      0,
    );
    fillPool(
      parts.chart,
      parts.refPool,
      pool(refLines, (l) => refMaColor(l.label), 2, true),
      0,
    );

    const key = `${symbol}|${bars[0]?.open_ts ?? bars[0]?.close_ts ?? ""}`;
    if (key !== parts.fitKey) {
      parts.fitKey = key;
      const chart = parts.chart;
      requestAnimationFrame(() => {
        if (partsRef.current?.chart === chart) chart.timeScale().fitContent();
      });
    }
  }, [bars, points, maLines, refLines, vmaLines, symbol, mode]);

  const { entry, stop, target } = mark ?? {};
  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    for (const l of parts.marks) parts.main.removePriceLine(l);
    parts.marks = [];
    const add = (
      price: number | null | undefined,
      title: string,
      color: string,
      width: 1 | 2,
      style: LineStyle,
    ) => {
      if (typeof price !== "number" || !Number.isFinite(price) || price <= 0) return;
      parts.marks.push(
        parts.main.createPriceLine({
          price,
          title,
          color,
          lineWidth: width,
          lineStyle: style,
          axisLabelVisible: false,
        }),
      );
    };
    add(entry, "成交", colors.text4, 1, LineStyle.Dashed);
    add(stop, "止损", colors.up, 2, LineStyle.Solid);
    add(target, "止盈", colors.ok, 2, LineStyle.Solid);
  }, [entry, stop, target, mode, symbol, bars.length]);

  const legend = [
    ...maLines.map((l, i) => ({ l, color: maColor(i), vol: false })),
    ...refLines.map((l) => ({ l, color: refMaColor(l.label), vol: false })),
    ...vmaLines.map((l) => ({ l, color: "#8B949E", vol: true })),
  ].filter(({ l }) => lastValue(l) !== null);

  return (
    <div style={{ position: "relative", width: "100%", height: "100%" }}>
      <div ref={hostRef} style={{ position: "absolute", inset: 0 }} />
      <div
        style={{
          position: "absolute",
          left: 0,
          right: 0,
          bottom: "26%",
          height: 1,
          background: colors.line,
          pointerEvents: "none",
          zIndex: 3,
        }}
      />
      {legend.length > 0 && (
        <div
          className="tnum"
          style={{
            position: "absolute",
            top: 2,
            left: 4,
            display: "flex",
            gap: 6,
            fontSize: 8.5,
            pointerEvents: "none",
            zIndex: 3,
            textShadow: `0 0 3px ${colors.card}, 0 0 3px ${colors.card}`,
          }}
        >
          {legend.map(({ l, color, vol }) => {
            const v = lastValue(l)!;
            return (
              <span key={l.label} style={{ color }}>
                {l.label} {vol ? Math.round(v) : formatPriceAuto(v)}
              </span>
            );
          })}
        </div>
      )}
    </div>
  );
}
