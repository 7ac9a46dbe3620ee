import { memo, useMemo } from "react";

import { formatNumber } from "../../foundation/format";
import type { Bar, BarSeries, MacdSeries } from "../../foundation/records";
import { useStore, type Store } from "../../foundation/store";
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

const fmt3 = (v: number | null | undefined) =>
  typeof v === "number" && Number.isFinite(v) ? v.toFixed(3) : "—";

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

export const KlineLegend = memo(function KlineLegend(props: KlineLegendProps) {
  const { symbol, timeframe, bars, index, hover, precision, maLines, vmaLines, refLines, macd } =
    props;
  const hovered = useStore(hover);
  const last = bars[bars.length - 1];
  const bar = hovered ?? last;
  const barIndex = bar ? index.get(bar.close_ts) : undefined;
  const rising = bar ? bar.close >= bar.open : true;
  const tone = rising ? colors.up : colors.down;

  const hasMacd = useMemo(() => macd?.dif.some((v) => v != null) ?? false, [macd]);
  const at = <T,>(list: readonly T[] | undefined) =>
    barIndex === undefined ? undefined : list?.[barIndex];

  return (
    <div className="mono" style={legendStyle}>
      <div data-testid="kline.legend.head">
        <span style={{ color: colors.text1, fontWeight: 600, marginRight: 8 }}>{timeframe}</span>
        {hovered ? (
          <span style={{ color: colors.primarySoft }}>悬停</span>
        ) : last ? (
          <span>最新 {formatBarTime(last.close_ts, symbol)}</span>
        ) : null}
      </div>
      {bar && (
        <div className="tnum" style={{ display: "flex", gap: 8 }}>
          <span style={{ color: tone }}>{rising ? "▲" : "▼"}</span>
          <span>O {formatNumber(bar.open, precision)}</span>
          <span>H {formatNumber(bar.high, precision)}</span>
          <span>L {formatNumber(bar.low, precision)}</span>
          <span>
            C <span style={{ color: tone }}>{formatNumber(bar.close, precision)}</span>
          </span>
          <span>量 {formatNumber(bar.volume, 0)}</span>
        </div>
      )}
      <AveragesRow
        precision={precision}
        maLines={maLines}
        vmaLines={vmaLines}
        refLines={refLines}
      />
      {hasMacd && macd && (
        <div className="tnum" style={{ display: "flex", gap: 8 }}>
          <span>{macd.label}</span>
          <span style={{ color: macdColors.dif }}>DIF {fmt3(at(macd.dif))}</span>
          <span style={{ color: macdColors.dea }}>DEA {fmt3(at(macd.dea))}</span>
          <span style={{ color: (at(macd.hist) ?? 0) >= 0 ? colors.up : colors.down }}>
            柱 {fmt3(at(macd.hist))}
          </span>
        </div>
      )}
    </div>
  );
});
