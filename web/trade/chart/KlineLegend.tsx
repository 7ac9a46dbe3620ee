import { memo, useLayoutEffect, useMemo, useState } from "react";

import { formatNumber, printable } from "../../foundation/format";
import type { Bar, BarSeries, MacdSeries } from "../../foundation/records";
import type { Store } from "../../foundation/store";
import { colors } from "../../foundation/theme";
import { macdColors, maColor, refMaColor, vmaColor } from "./chartMath";
import { formatBarTime } from "./timeAxis";

export interface KlineLegendProps {
  symbol: string;
  timeframe: string;
  bars: readonly Bar[];
  /** Close time of each loaded bar mapped to its index. */
  index: ReadonlyMap<number, number>;
  hover: Pick<Store<Bar | null>, "get" | "subscribe">;
  precision: number;
  maLines: readonly BarSeries[];
  vmaLines: readonly BarSeries[];
  refLines: readonly BarSeries[];
  macd: MacdSeries | null;
}

const lastValue = (line: BarSeries) => line.values[line.values.length - 1];

const fmt3 = (v: number | null | undefined) => (printable(v) ? v.toFixed(3) : "—");

/** The averages' latest values: the same whichever bar the pointer is on. */
const AveragesRow = memo(function AveragesRow(props: {
  precision: number;
  maLines: readonly BarSeries[];
  vmaLines: readonly BarSeries[];
  refLines: readonly BarSeries[];
}) {
  const { precision, maLines, vmaLines, refLines } = props;
  const averages = [
    ...maLines.map((l, i) => ({ line: l, color: maColor(i), kind: "ma" as const })),
    ...refLines.map((l) => ({ line: l, color: refMaColor(l.label), kind: "ref" as const })),
    ...vmaLines.map((l, i) => ({ line: l, color: vmaColor(i), kind: "vma" as const })),
  ].filter((a) => typeof lastValue(a.line) === "number");
  if (averages.length === 0) return null;
  return (
    <div className="tnum" style={{ display: "flex", gap: 10, flexWrap: "wrap" }}>
      {averages.map(({ line, color, kind }) => (
        <span
          key={`${kind}:${line.label}`}
          style={{
            color,
            fontWeight: kind === "ref" ? 700 : undefined,
            fontSize: kind === "vma" ? 10 : undefined,
            opacity: kind === "vma" ? 0.85 : undefined,
          }}
        >
          {line.label} {formatNumber(lastValue(line), kind === "vma" ? 0 : precision)}
        </span>
      ))}
    </div>
  );
});

// Its size never depends on its text (full width, a fixed height), so a hover's new values are
// laid out and painted inside it alone.
const legendStyle = {
  position: "absolute",
  inset: "0 0 auto 0",
  padding: "6px 10px 18px",
  minHeight: 78,
  pointerEvents: "none",
  zIndex: 2,
  fontSize: 11,
  lineHeight: "17px",
  color: colors.text3,
  background:
    "linear-gradient(180deg, rgba(14,17,22,0.88) 0%, rgba(14,17,22,0.62) 55%, rgba(14,17,22,0) 100%)",
  maxHeight: 78,
  overflow: "hidden",
  contain: "strict",
} as const;

/** The elements whose text follows the pointer. */
const liveFields = [
  "head",
  "bar",
  "sign",
  "open",
  "high",
  "low",
  "close",
  "volume",
  "dif",
  "dea",
  "hist",
] as const;
type LiveElements = Partial<Record<(typeof liveFields)[number], HTMLElement>>;

interface LegendView {
  last: Bar | undefined;
  symbol: string;
  precision: number;
  index: ReadonlyMap<number, number>;
  macd: MacdSeries | null;
}

interface Written {
  nodes: Text[];
  color: string;
}

const written = new WeakMap<HTMLElement, Written>();

/**
 * Writes an element's texts, a text node each as the pages render "O {value}", and its colour
 * unless none is given ("" clears it), touching the page only for what changed.
 */
function write(el: HTMLElement | undefined, texts: readonly string[], color?: string): void {
  if (!el) return;
  let was = written.get(el);
  if (!was) {
    was = { nodes: texts.map((text) => el.appendChild(document.createTextNode(text))), color: "" };
    written.set(el, was);
  } else {
    was.nodes.forEach((node, i) => {
      const text = texts[i] ?? "";
      if (node.data !== text) node.data = text;
    });
  }
  if (color !== undefined && was.color !== color) {
    el.style.color = color;
    was.color = color;
  }
}

/** Writes the hovered bar's figures, or the last bar's when the pointer is off the bars. */
function paintLegend(el: LiveElements, hovered: Bar | null, view: LegendView): void {
  const { last, symbol, precision, macd } = view;
  const bar = hovered ?? last;
  write(
    el.head,
    hovered ? ["悬停", ""] : last ? ["最新 ", formatBarTime(last.close_ts, symbol)] : ["", ""],
    hovered ? colors.primarySoft : "",
  );
  const display = bar ? "flex" : "none";
  if (el.bar && el.bar.style.display !== display) el.bar.style.display = display;
  if (bar) {
    const rising = bar.close >= bar.open;
    const tone = rising ? colors.up : colors.down;
    write(el.sign, [rising ? "▲" : "▼"], tone);
    write(el.open, ["O ", formatNumber(bar.open, precision)]);
    write(el.high, ["H ", formatNumber(bar.high, precision)]);
    write(el.low, ["L ", formatNumber(bar.low, precision)]);
    write(el.close, [formatNumber(bar.close, precision)], tone);
    write(el.volume, ["量 ", formatNumber(bar.volume, 0)]);
  }
  if (macd) {
    const i = bar ? view.index.get(bar.close_ts) : undefined;
    const at = (list: readonly (number | null)[]) => (i === undefined ? undefined : list[i]);
    const hist = at(macd.hist);
    write(el.dif, ["DIF ", fmt3(at(macd.dif))]);
    write(el.dea, ["DEA ", fmt3(at(macd.dea))]);
    write(el.hist, ["柱 ", fmt3(hist)], (hist ?? 0) >= 0 ? colors.up : colors.down);
  }
}

/**
 * The chart's legend: the timeframe, the hovered bar (else the last) with its MACD values, and the
 * averages' latest values. The pointer's figures are written straight into their elements on
 * each crosshair move: rendering the legend for every move took about a tenth of the chart's hover.
 */
export const KlineLegend = memo(function KlineLegend(props: KlineLegendProps) {
  const { symbol, timeframe, bars, index, hover, precision, maLines, vmaLines, refLines, macd } =
    props;
  const last = bars[bars.length - 1];
  const hasMacd = useMemo(() => macd?.dif.some((v) => v != null) ?? false, [macd]);
  const [{ el, ref }] = useState(() => {
    const el: LiveElements = {};
    const ref = Object.fromEntries(
      liveFields.map((field) => [
        field,
        (node: HTMLElement | null) => {
          if (node) el[field] = node;
          else delete el[field];
        },
      ]),
    ) as Record<(typeof liveFields)[number], (node: HTMLElement | null) => void>;
    return { el, ref };
  });

  // After every render (new bars, a new precision, the MACD row coming or going) and on every move.
  useLayoutEffect(() => {
    const view: LegendView = { last, symbol, precision, index, macd: hasMacd ? macd : null };
    const draw = () => paintLegend(el, hover.get(), view);
    draw();
    return hover.subscribe(draw);
  });

  return (
    <div className="mono" style={legendStyle}>
      <div data-testid="kline.legend.head">
        <span style={{ color: colors.text1, fontWeight: 600, marginRight: 8 }}>{timeframe}</span>
        <span ref={ref.head} />
      </div>
      {/* A flex row while there is a bar to show, else none: its display is the painter's. */}
      <div ref={ref.bar} className="tnum" style={{ gap: 8 }}>
        <span ref={ref.sign} />
        <span ref={ref.open} />
        <span ref={ref.high} />
        <span ref={ref.low} />
        <span>
          C <span ref={ref.close} />
        </span>
        <span ref={ref.volume} />
      </div>
      <AveragesRow
        precision={precision}
        maLines={maLines}
        vmaLines={vmaLines}
        refLines={refLines}
      />
      {hasMacd && macd && (
        <div className="tnum" style={{ display: "flex", gap: 8 }}>
          <span>{macd.label}</span>
          <span ref={ref.dif} style={{ color: macdColors.dif }} />
          <span ref={ref.dea} style={{ color: macdColors.dea }} />
          <span ref={ref.hist} />
        </div>
      )}
    </div>
  );
});
