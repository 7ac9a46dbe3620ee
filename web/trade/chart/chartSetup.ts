import {
  CandlestickSeries,
  createChart,
  CrosshairMode,
  HistogramSeries,
  LineSeries,
  LineStyle,
  type IChartApi,
  type IPriceLine,
  type ISeriesApi,
  type LineData,
  type SeriesType,
  type Time,
} from "lightweight-charts";

import { chartColors, colors, fonts } from "../../foundation/theme";
import { createLineStrokes, type LineStrokes } from "../lines/lineStrokes";
import { createDayBreaks, type DayBreaksData } from "./dayBreaks";
import type { DrawingPrimitive } from "./drawingPrimitive";
import {
  createIndicatorLines,
  type IndicatorLines,
  type IndicatorLinesData,
} from "./indicatorLines";
import { createSignalBoxes, type SignalBoxesData } from "./signalBoxes";
import { createTradeMarkers, type TradeMarkersData } from "./tradeMarkers";
import { emptyTimeAxis, type TimeAxis } from "./timeAxis";
import type { Bar } from "../../foundation/records";
import { macdColors } from "./chartMath";

/** A growing set of line series reused across reloads; unused ones are emptied, never removed. */
export interface LinePool {
  series: ISeriesApi<"Line">[];
  /** Point count last set on each series, so empty ones are not emptied again. */
  sizes: number[];
}

export interface MacdPane {
  hist: ISeriesApi<"Histogram">;
  /** DIF and DEA. */
  lines: DrawingPrimitive<IndicatorLinesData>;
}

export interface ChartParts {
  chart: IChartApi;
  candles: ISeriesApi<"Candlestick">;
  price: ISeriesApi<"Line">;
  average: ISeriesApi<"Line">;
  volume: ISeriesApi<"Histogram">;
  tradeMarkers: DrawingPrimitive<TradeMarkersData>;
  /** Position lines past the number drawn as price lines. */
  positionLines: LineStrokes;
  signalBoxes: DrawingPrimitive<SignalBoxesData>;
  dayBreaks: DrawingPrimitive<DayBreaksData>;
  /** Moving averages over the candles, and of volume over the volume columns. */
  maLines: DrawingPrimitive<IndicatorLinesData>;
  vmaLines: DrawingPrimitive<IndicatorLinesData>;
  refPool: LinePool;
  macd: MacdPane | null;
  selectionLines: IPriceLine[];
  /** symbol|timeframe whose first visible range has been set. */
  setupKey: string;
  /** The intraday price and average lines hold points: emptying empty series still costs a pass
   * over every time on the chart. */
  intradayShown: boolean;
  axis: TimeAxis<Bar>;
}

const hiddenLine = {
  priceLineVisible: false,
  lastValueVisible: false,
  crosshairMarkerVisible: false,
} as const;

/** Tick labels always read the latest axis: the formatter outlives every reload. */
export function tickLabelOf(axisRef: { current: TimeAxis<Bar> }) {
  return (t: Time) => {
    const bar = axisRef.current.barAt(t as number);
    return bar ? axisRef.current.tickLabel(bar) : " ";
  };
}

export function createKlineChart(
  element: HTMLElement,
  axisRef: { current: TimeAxis<Bar> },
): ChartParts {
  const chart = createChart(element, {
    width: element.clientWidth,
    height: element.clientHeight,
    layout: {
      background: { color: chartColors.bg },
      textColor: chartColors.axis,
      fontSize: 11,
      fontFamily: fonts.mono,
      attributionLogo: false,
      panes: {
        enableResize: true,
        separatorColor: "rgba(255,255,255,0.18)",
        separatorHoverColor: "rgba(178,181,189,0.2)",
      },
    },
    grid: {
      vertLines: { color: chartColors.grid },
      horzLines: { color: chartColors.grid },
    },
    rightPriceScale: {
      borderColor: colors.lineStrong,
      scaleMargins: { top: 0.06, bottom: 0.05 },
      tickMarkDensity: 6.5,
    },
    timeScale: {
      borderColor: colors.line,
      timeVisible: true,
      secondsVisible: false,
      barSpacing: 8,
      rightOffset: 4,
      tickMarkFormatter: tickLabelOf(axisRef),
    },
    localization: {
      locale: "zh-CN",
      timeFormatter: (t: Time) => {
        const bar = axisRef.current.barAt(t as number);
        return bar ? axisRef.current.fullLabel(bar) : "";
      },
    },
    crosshair: { mode: CrosshairMode.Normal },
    handleScale: { axisPressedMouseMove: { time: true, price: false } },
  });

  const candles = chart.addSeries(CandlestickSeries, {
    upColor: colors.up,
    wickUpColor: colors.up,
    downColor: colors.down,
    wickDownColor: colors.down,
    borderVisible: false,
    priceLineWidth: 1,
    priceLineStyle: LineStyle.Dashed,
    priceLineColor: colors.text4,
    lastValueVisible: true,
  });
  const price = chart.addSeries(LineSeries, {
    color: colors.text1,
    lineWidth: 1,
    lastValueVisible: true,
    priceLineVisible: false,
    crosshairMarkerVisible: false,
  });
  const average = chart.addSeries(LineSeries, { color: "#E6C07B", lineWidth: 1, ...hiddenLine });
  const volume = chart.addSeries(
    HistogramSeries,
    { priceFormat: { type: "volume" }, priceLineVisible: false, lastValueVisible: false },
    1,
  );
  volume.priceScale().applyOptions({
    scaleMargins: { top: 0.18, bottom: 0.02 },
    borderColor: colors.line,
    tickMarkDensity: 3,
  });

  const tradeMarkers = createTradeMarkers();
  const signalBoxes = createSignalBoxes();
  const dayBreaks = createDayBreaks();
  const positionLines = createLineStrokes();
  candles.attachPrimitive(positionLines);
  candles.attachPrimitive(signalBoxes);
  candles.attachPrimitive(dayBreaks);
  candles.attachPrimitive(tradeMarkers);
  const maLines = overlayLines(candles, average);
  const vmaLines = overlayLines(
    volume,
    chart.addSeries(LineSeries, { ...hiddenLine, lineWidth: 1 }, 1),
  );

  const parts: ChartParts = {
    chart,
    candles,
    price,
    average,
    volume,
    tradeMarkers,
    positionLines,
    signalBoxes,
    dayBreaks,
    maLines,
    vmaLines,
    refPool: { series: [], sizes: [] },
    macd: null,
    selectionLines: [],
    setupKey: "",
    intradayShown: false,
    axis: emptyTimeAxis,
  };
  applyPaneHeights(chart);
  return parts;
}

/** Indicator lines on `priceSeries`'s scale, drawn from `carrier`, an empty series after it. */
function overlayLines(
  priceSeries: ISeriesApi<SeriesType>,
  carrier: ISeriesApi<SeriesType>,
): DrawingPrimitive<IndicatorLinesData> {
  const { lines, scale }: IndicatorLines = createIndicatorLines(priceSeries);
  priceSeries.attachPrimitive(scale);
  carrier.attachPrimitive(lines);
  return lines;
}

/** Pane heights as shares of the chart; a share already set is not set again. */
export function applyPaneHeights(chart: IChartApi): void {
  const panes = chart.panes();
  const shares = panes.length === 2 ? [1, 0.22] : [1, 0.18, 0.34];
  panes.forEach((pane, i) => {
    const share = shares[i];
    // Every call repaints the whole chart, even with the share it had.
    if (share !== undefined && pane.getStretchFactor() !== share) pane.setStretchFactor(share);
  });
}

export interface PoolLine {
  color: string;
  width: 1 | 2;
  points: LineData<Time>[];
}

export function fillPool(
  chart: IChartApi,
  pool: LinePool,
  lines: readonly PoolLine[],
  pane: number,
) {
  lines.forEach((line, i) => {
    let series = pool.series[i];
    if (!series) {
      series = chart.addSeries(LineSeries, { ...hiddenLine, lineWidth: line.width }, pane);
      pool.series.push(series);
      pool.sizes.push(0);
    }
    series.applyOptions({ color: line.color, lineWidth: line.width });
    series.setData(line.points);
    pool.sizes[i] = line.points.length;
  });
  for (let i = lines.length; i < pool.series.length; i++) {
    if (pool.sizes[i]) {
      pool.series[i]!.setData([]);
      pool.sizes[i] = 0;
    }
  }
}

export function addMacdPane(chart: IChartApi): MacdPane {
  const pane = chart.panes().length;
  const hist = chart.addSeries(
    HistogramSeries,
    {
      priceFormat: { type: "price", precision: 2, minMove: 0.01 },
      priceLineVisible: false,
      lastValueVisible: false,
    },
    pane,
  );
  hist.createPriceLine({
    price: 0,
    color: macdColors.zero,
    lineWidth: 1,
    lineStyle: LineStyle.Solid,
    axisLabelVisible: false,
    title: "",
  });
  const lines = overlayLines(
    hist,
    chart.addSeries(LineSeries, { ...hiddenLine, lineWidth: 1 }, pane),
  );
  hist.priceScale().applyOptions({
    tickMarkDensity: 4,
    borderColor: colors.line,
    scaleMargins: { top: 0.14, bottom: 0.18 },
  });
  applyPaneHeights(chart);
  return { hist, lines };
}

export function removeMacdPane(chart: IChartApi, macd: MacdPane): void {
  try {
    chart.removePane(macd.hist.getPane().paneIndex());
  } catch {
    // The pane may already be gone with the chart; nothing is left to clean.
  }
  applyPaneHeights(chart);
}
