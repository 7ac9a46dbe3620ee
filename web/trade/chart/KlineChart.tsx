import {
  LineStyle,
  type HistogramData,
  type LineData,
  type Time,
  type UTCTimestamp,
} from "lightweight-charts";
import { useEffect, useMemo, useRef, useState } from "react";

import type { Bar, BarSeries, MacdSeries, SymbolInfo } from "../../foundation/records";
import type { FillMarker, IntradayPoint, SignalMarker, TradeSpan } from "../../foundation/replies";
import { createStore } from "../../foundation/store";
import { chartColors, colors, radii } from "../../foundation/theme";
import { PositionLineMenu } from "../lines/PositionLineMenu";
import { menuPlacement, type PositionLine } from "../lines/positionLines";
import {
  usePositionLineGestures,
  type PositionLineCallbacks,
} from "../lines/usePositionLineGestures";
import {
  barIndexByClose,
  chartStatusLine,
  collapseTimes,
  countInView,
  findSelection,
  firstVisibleRange,
  latestSignalBoxes,
  markerOnBar,
  minBarsForMarkers,
  onLoadedBars,
  type LogicalRange,
} from "./chartData";
import { candlePoint, volumePoint } from "./barPoints";
import {
  dedupeSteps,
  macdColors,
  maColor,
  pricePrecision,
  refMaColor,
  vmaColor,
  withAlpha,
} from "./chartMath";
import {
  addMacdPane,
  applyPaneHeights,
  createKlineChart,
  fillPool,
  removeMacdPane,
  tickLabelOf,
  type ChartParts,
} from "./chartSetup";
import { KlineLegend } from "./KlineLegend";
import { fillKindLabels } from "./markerStyle";
import { axisOffsetHours, emptyTimeAxis, makeTimeAxis, type TimeAxis } from "./timeAxis";

export interface KlineChartProps extends PositionLineCallbacks {
  symbol: string;
  timeframe: string;
  bars: readonly Bar[];
  markers: readonly SignalMarker[];
  fills: readonly FillMarker[];
  trades: readonly TradeSpan[];
  dropped: readonly unknown[];
  total: number;
  symbolMeta?: SymbolInfo;
  selected?: string | null;
  loading: boolean;
  note?: string | null;
  maLines?: readonly BarSeries[];
  vmaLines?: readonly BarSeries[];
  refLines?: readonly BarSeries[];
  macd?: MacdSeries | null;
  timeshare?: boolean;
  intraday?: readonly IntradayPoint[];
  posLines?: readonly PositionLine[];
  drawMode?: boolean;
  onPickMarker?: (dedupKey: string) => void;
}

const none: readonly never[] = [];
const rangeDebounceMs = 150;

function linePoints(axis: TimeAxis<Bar>, values: BarSeries["values"], count: number) {
  const points: LineData<Time>[] = [];
  const n = Math.min(values.length, count);
  for (let i = 0; i < n; i++) {
    const v = values[i];
    if (v != null) points.push({ time: axis.axisAt(i) as UTCTimestamp, value: v });
  }
  return points;
}

export function KlineChart(props: KlineChartProps) {
  const {
    symbol,
    timeframe,
    bars,
    markers,
    fills,
    trades,
    dropped,
    total,
    symbolMeta,
    selected = null,
    loading,
    note,
    maLines = none,
    vmaLines = none,
    refLines = none,
    macd = null,
    timeshare = false,
    intraday = none,
    posLines = none,
    drawMode = false,
    onPickMarker,
    onPosLineMove,
    onPosLineDelete,
    onPosLineRatio,
    onPosLineCreate,
  } = props;

  const hostRef = useRef<HTMLDivElement>(null);
  const partsRef = useRef<ChartParts | null>(null);
  const axisRef = useRef<TimeAxis<Bar>>(emptyTimeAxis);
  const hover = useMemo(() => createStore<Bar | null>(null), []);
  const [range, setRange] = useState<LogicalRange | null>(null);

  const axis = useMemo(
    () => makeTimeAxis(bars, { offsetHours: axisOffsetHours(symbol), timeframe }),
    [bars, symbol, timeframe],
  );
  const index = useMemo(() => barIndexByClose(bars), [bars]);
  const loadedMarkers = useMemo(() => onLoadedBars(markers, index), [markers, index]);
  const loadedFills = useMemo(() => onLoadedBars(fills, index), [fills, index]);
  const few = bars.length < minBarsForMarkers;
  const tick = symbolMeta?.price_tick;
  const precision = pricePrecision(tick);

  // Subscriptions outlive renders; they read the latest props from here.
  const latest = useRef({ markers, onPickMarker, few, timeshare });
  latest.current = { markers, onPickMarker, few, timeshare };

  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    const parts = createKlineChart(host, axisRef);
    partsRef.current = parts;
    const { chart } = parts;

    chart.subscribeCrosshairMove((param) => {
      const bar =
        param.time === undefined ? null : (axisRef.current.barAt(param.time as number) ?? null);
      if (bar !== hover.get()) hover.set(bar);
    });
    chart.subscribeClick((param) => {
      const { onPickMarker: pick, markers: all, few: tooFew, timeshare: ts } = latest.current;
      if (param.time === undefined || !pick || tooFew || ts) return;
      const marker = markerOnBar(all, axisRef.current.barAt(param.time as number));
      if (marker) pick(marker.dedup_key);
    });
    let timer: ReturnType<typeof setTimeout> | undefined;
    chart.timeScale().subscribeVisibleLogicalRangeChange((r) => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (!r) return;
        const next = { from: Math.round(r.from), to: Math.round(r.to) };
        setRange((prev) => (prev && prev.from === next.from && prev.to === next.to ? prev : next));
      }, rangeDebounceMs);
    });
    const observer = new ResizeObserver(() => {
      chart.resize(host.clientWidth, host.clientHeight);
      applyPaneHeights(chart);
    });
    observer.observe(host);
    return () => {
      clearTimeout(timer);
      observer.disconnect();
      partsRef.current = null;
      chart.remove();
    };
  }, [hover]);

  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    parts.candles.applyOptions({
      priceFormat: { type: "price", precision, minMove: tick && tick > 0 ? tick : 1 },
    });
  }, [precision, tick]);

  const intradayInUse = timeshare ? intraday : none;
  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    axisRef.current = axis;
    parts.axis = axis;
    if (timeshare) {
      parts.candles.setData([]);
      parts.price.setData(
        collapseTimes(
          intradayInUse.map((p) => ({ time: axis.toAxis(p.ts) as UTCTimestamp, value: p.price })),
        ),
      );
      parts.average.setData(
        collapseTimes(
          intradayInUse
            .filter((p) => p.avg != null)
            .map((p) => ({ time: axis.toAxis(p.ts) as UTCTimestamp, value: p.avg as number })),
        ),
      );
      parts.intradayShown = true;
    } else {
      if (parts.intradayShown) {
        parts.price.setData([]);
        parts.average.setData([]);
        parts.intradayShown = false;
      }
      parts.candles.setData(bars.map((b, i) => candlePoint(b, axis.axisAt(i) as UTCTimestamp)));
    }
    parts.volume.setData(bars.map((b, i) => volumePoint(b, axis.axisAt(i) as UTCTimestamp)));
    const last = bars[bars.length - 1];
    if (last) {
      parts.candles.applyOptions({
        priceLineColor: last.close >= last.open ? colors.up : colors.down,
      });
    }

    const key = `${symbol}|${timeframe}`;
    if (bars.length > 0 && key !== parts.setupKey) {
      parts.setupKey = key;
      const n = bars.length;
      const { chart } = parts;
      // The chart applies a range at its next paint, once it has laid itself out: the bars are
      // drawn in their first range in the frame that first shows them, and painted once.
      chart
        .timeScale()
        .setVisibleLogicalRange(firstVisibleRange(n, hostRef.current?.clientWidth, timeframe));
      // Recompute the tick labels on the new axis.
      chart.applyOptions({ timeScale: { tickMarkFormatter: tickLabelOf(axisRef) } });
    }
  }, [axis, bars, symbol, timeframe, timeshare, intradayInUse]);

  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    const toAxis = axis.toAxis;
    parts.tradeMarkers.setData(
      few
        ? { groups: [], fills: [], trades: [], selected: null, symbol, toAxis }
        : { groups: loadedMarkers, fills: loadedFills, trades, selected, symbol, toAxis },
    );
    parts.signalBoxes.setData({
      boxes: few ? [] : latestSignalBoxes(loadedMarkers),
      symbol,
      toAxis,
    });
    parts.dayBreaks.setData({ breaks: axis.dayBreaks });

    for (const line of parts.selectionLines) parts.candles.removePriceLine(line);
    parts.selectionLines = [];
    const hit = few ? undefined : findSelection(loadedMarkers, selected);
    if (!hit) return;
    const dir = hit.marker.direction;
    parts.selectionLines.push(
      parts.candles.createPriceLine({
        price: hit.price,
        color: dir === "long" ? colors.up : dir === "short" ? colors.down : colors.text3,
        lineWidth: 1,
        lineStyle: LineStyle.Dashed,
        axisLabelVisible: true,
        title: "触发",
      }),
    );
    for (const f of loadedFills) {
      if (f.signal_key !== selected) continue;
      parts.selectionLines.push(
        parts.candles.createPriceLine({
          price: f.price,
          color: colors.primarySoft,
          lineWidth: 1,
          lineStyle: LineStyle.Dotted,
          axisLabelVisible: true,
          title: fillKindLabels[f.kind] ?? f.kind,
        }),
      );
    }
  }, [axis, few, loadedMarkers, loadedFills, trades, selected, symbol]);

  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    const n = bars.length;
    parts.maLines.setData({
      lines: maLines.map((l, i) => ({ color: maColor(i), width: 1, values: l.values })),
      count: n,
    });
    parts.vmaLines.setData({
      lines: vmaLines.map((l, i) => ({ color: vmaColor(i), width: 1, values: l.values })),
      count: n,
    });
    fillPool(
      parts.chart,
      parts.refPool,
      refLines.map((l) => ({
        color: refMaColor(l.label),
        width: 2,
        points: [...dedupeSteps(linePoints(axis, l.values, n))],
      })),
      0,
    );
  }, [axis, bars, maLines, vmaLines, refLines, symbol]);

  useEffect(() => {
    const parts = partsRef.current;
    if (!parts) return;
    const wanted = !timeshare && bars.length > 0 && !!macd?.dif.some((v) => v != null);
    if (!wanted || !macd) {
      if (parts.macd) {
        removeMacdPane(parts.chart, parts.macd);
        parts.macd = null;
      }
      return;
    }
    parts.macd ??= addMacdPane(parts.chart);
    const n = bars.length;
    parts.macd.lines.setData({
      lines: [
        { color: macdColors.dif, width: 1, values: macd.dif },
        { color: macdColors.dea, width: 1, values: macd.dea },
      ],
      count: n,
    });
    const upHist = withAlpha(colors.up, chartColors.volAlpha);
    const downHist = withAlpha(colors.down, chartColors.volAlpha);
    const hist: HistogramData<Time>[] = [];
    for (let i = 0; i < Math.min(n, macd.hist.length); i++) {
      const v = macd.hist[i];
      if (v != null)
        hist.push({
          time: axis.axisAt(i) as UTCTimestamp,
          value: v,
          color: v >= 0 ? upHist : downHist,
        });
    }
    parts.macd.hist.setData(hist);
  }, [axis, bars, macd, symbol, timeshare]);

  const callbacks = useMemo(
    () => ({ onPosLineMove, onPosLineDelete, onPosLineRatio, onPosLineCreate }),
    [onPosLineMove, onPosLineDelete, onPosLineRatio, onPosLineCreate],
  );
  const { chosen, setChosen } = usePositionLineGestures(
    partsRef,
    hostRef,
    posLines,
    drawMode,
    callbacks,
    tick,
  );

  const inView = useMemo(
    () => countInView(loadedMarkers, index, range),
    [loadedMarkers, index, range],
  );
  const status = chartStatusLine({
    total,
    barCount: bars.length,
    inView,
    loadedMarkers: loadedMarkers.length,
    allMarkers: markers,
    firstBarClose: bars[0]?.close_ts ?? null,
    loadedFills,
    trades,
    dropped,
  });

  const chosenLine = chosen
    ? posLines.find((l) => l.id === chosen.id && l.kind === chosen.kind)
    : undefined;
  const chosenY = chosenLine
    ? (partsRef.current?.candles.priceToCoordinate(chosenLine.price) ?? null)
    : null;
  const host = hostRef.current;

  return (
    <div style={{ display: "flex", flexDirection: "column", flex: 1, minHeight: 0, gap: 6 }}>
      <div
        style={{
          position: "relative",
          flex: 1,
          minHeight: 240,
          background: chartColors.bg,
          borderRadius: radii.card - 4,
          overflow: "hidden",
        }}
      >
        {/* Its own stacking context: the chart's canvases carry z-indexes of their own, which would
            otherwise lift them over the legend and the texts laid on the chart. */}
        <div
          ref={hostRef}
          data-testid="kline.chart"
          style={{ position: "absolute", inset: 0, zIndex: 0 }}
        />
        <KlineLegend
          symbol={symbol}
          timeframe={timeframe}
          bars={bars}
          index={index}
          hover={hover}
          precision={precision}
          maLines={maLines}
          vmaLines={vmaLines}
          refLines={refLines}
          macd={macd}
        />
        {chosenLine && chosenLine.kind !== "entry" && chosenY !== null && (
          <PositionLineMenu
            line={chosenLine}
            {...menuPlacement(chosenY, host?.clientHeight, host?.clientWidth ?? 0)}
            onClose={() => setChosen(null)}
            onRatio={(ratio) => onPosLineRatio?.(chosenLine.id, ratio)}
            onDelete={() => onPosLineDelete?.(chosenLine.id, chosenLine.kind)}
          />
        )}
        {bars.length === 0 && !loading && (
          <div
            data-testid="kline.empty"
            style={{
              position: "absolute",
              inset: 0,
              display: "flex",
              flexDirection: "column",
              alignItems: "center",
              justifyContent: "center",
              gap: 6,
              pointerEvents: "none",
              color: colors.text4,
              fontSize: 12,
              textAlign: "center",
              padding: 24,
            }}
          >
            <div style={{ color: colors.text3, fontSize: 13, pointerEvents: "auto" }}>
              这个标的在当前周期没有 K 线
            </div>
            <div style={{ pointerEvents: "auto" }}>
              {note ||
                `本地库里没有 ${symbolMeta?.code || symbol} 的 ${timeframe} 数据。换一个周期，或用 scripts/backfill.py 回补历史。`}
            </div>
          </div>
        )}
        {loading && (
          <div
            data-testid="kline.loading"
            style={{
              position: "absolute",
              inset: 0,
              display: "flex",
              alignItems: "center",
              justifyContent: "center",
              pointerEvents: "none",
              zIndex: 3,
            }}
          >
            <span className="spinner" />
          </div>
        )}
      </div>
      <div
        data-testid="kline.status"
        className="tnum"
        style={{
          fontSize: 11,
          color: colors.text5,
          whiteSpace: "nowrap",
          overflow: "hidden",
          textOverflow: "ellipsis",
        }}
        title={status}
      >
        {status}
      </div>
    </div>
  );
}
