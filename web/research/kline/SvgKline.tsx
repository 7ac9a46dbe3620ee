import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import type { DailyBar } from "../../foundation/replies";
import { chartColors, colors, fonts } from "../../foundation/theme";
import { marketFormatNumber } from "../market/marketFormat";
import { useElementSize } from "../useElementSize";
import {
  defaultVisibleBars,
  hoveredBar,
  klineLayout,
  klineMaSeries,
  margin,
  priceBoxLeft,
  zoomedVisible,
  type MaList,
} from "./klineLayout";

export interface SvgKlineProps {
  bars: readonly DailyBar[];
  ma5?: MaList;
  ma10?: MaList;
  ma20?: MaList;
  visible?: number;
  digits?: number;
  /** Offers wheel zoom; the caller keeps the count and passes it back as `visible`. */
  onVisibleChange?: (visible: number) => void;
}

interface Hover {
  index: number;
  x: number;
}

/** The research views' own small candle chart, drawn as SVG into whatever box it is given. */
export function SvgKline({
  bars,
  ma5,
  ma10,
  ma20,
  visible = defaultVisibleBars,
  digits = 2,
  onVisibleChange,
}: SvgKlineProps) {
  const [boxRef, { width, height }] = useElementSize<HTMLDivElement>();
  const svgRef = useRef<SVGSVGElement>(null);
  const [hover, setHover] = useState<Hover | null>(null);
  const empty = bars.length === 0;

  const layout = useMemo(
    () =>
      empty || width === 0
        ? null
        : klineLayout(bars, { ma5, ma10, ma20 }, visible, width, height, digits),
    [bars, ma5, ma10, ma20, visible, width, height, empty, digits],
  );

  // The svg exists only once the box has been measured.
  const drawn = layout !== null;
  useEffect(() => {
    const svg = svgRef.current;
    if (!svg || !onVisibleChange || empty) return;
    const onWheel = (event: WheelEvent) => {
      // Not passive: the page must not scroll while the chart zooms.
      event.preventDefault();
      onVisibleChange(zoomedVisible(visible, bars.length, event.deltaY));
    };
    svg.addEventListener("wheel", onWheel, { passive: false });
    return () => svg.removeEventListener("wheel", onWheel);
  }, [visible, bars.length, onVisibleChange, empty, drawn]);

  const price = useCallback((v: number | null) => marketFormatNumber(v, digits), [digits]);
  // Pointer moves redraw only the crosshair, not every candle.
  const drawing = useMemo(() => {
    if (!layout) return null;
    return (
      <>
        {layout.grid.map((v, i) => {
          const y = Math.round(layout.y(v)) + 0.5;
          return (
            <g key={i}>
              <line
                x1={margin.left}
                x2={width - layout.axis}
                y1={y}
                y2={y}
                stroke={chartColors.grid}
                strokeWidth={1}
              />
              <text
                x={width - layout.axis + 6}
                y={y + 3}
                fontSize={9.5}
                fill={chartColors.axis}
                fontFamily={fonts.mono}
              >
                {price(v)}
              </text>
            </g>
          );
        })}
        {layout.candles.map((b) => {
          const x = layout.x(b.i);
          const color = b.c >= b.o ? colors.up : colors.down;
          const top = layout.y(Math.max(b.o, b.c));
          const bodyHeight = Math.max(1, layout.y(Math.min(b.o, b.c)) - top);
          return (
            <g key={b.i} fill={color} stroke={color}>
              <line x1={x} x2={x} y1={layout.y(b.h)} y2={layout.y(b.l)} strokeWidth={1} />
              <rect
                x={x - layout.bodyWidth / 2}
                y={top}
                width={layout.bodyWidth}
                height={bodyHeight}
                stroke="none"
              />
            </g>
          );
        })}
        {layout.lines.map((line) => (
          <polyline
            key={line.key}
            points={line.points}
            fill="none"
            stroke={line.color}
            strokeWidth={1.1}
            opacity={0.9}
          />
        ))}
        {layout.lastClose !== null && (
          <LastPriceTag
            y={layout.y(layout.lastClose)}
            left={width - layout.axis + 2}
            width={layout.axis - 4}
            text={price(layout.lastClose)}
          />
        )}
        {layout.dates.map((label, i) => (
          <text
            key={i}
            x={label.x}
            y={height - 5}
            fontSize={9}
            textAnchor={label.anchor}
            fill={chartColors.axis}
            fontFamily={fonts.mono}
          >
            {label.text}
          </text>
        ))}
      </>
    );
  }, [layout, width, height, price]);
  const hovered =
    layout && hover ? layout.bars[Math.min(hover.index, layout.bars.length - 1)] : null;

  return (
    <div
      ref={boxRef}
      data-testid="kline.svg"
      className="mono"
      style={{ position: "relative", width: "100%", height: "100%", minHeight: 0 }}
    >
      {empty ? (
        <div
          style={{
            display: "grid",
            placeItems: "center",
            height: "100%",
            fontSize: 12,
            color: colors.text4,
          }}
        >
          没有可画的 bar
        </div>
      ) : (
        layout && (
          <svg
            ref={svgRef}
            width={width}
            height={height}
            style={{ display: "block", cursor: onVisibleChange ? "ns-resize" : undefined }}
            onPointerMove={(event) => {
              const rect = event.currentTarget.getBoundingClientRect();
              const x = event.clientX - rect.left;
              setHover({ index: hoveredBar(x, layout.slot, layout.bars.length), x });
            }}
            onPointerLeave={() => setHover(null)}
          >
            {drawing}
            {hover && (
              <line
                x1={layout.x(hover.index)}
                x2={layout.x(hover.index)}
                y1={margin.top}
                y2={margin.top + layout.plotHeight}
                stroke={colors.lineStrong}
                strokeDasharray="3 3"
              />
            )}
          </svg>
        )
      )}
      {hover && hovered && (
        <div
          data-testid="kline.priceBox"
          style={{
            position: "absolute",
            top: 8,
            left: priceBoxLeft(hover.x, width),
            pointerEvents: "none",
            padding: "5px 8px",
            background: "rgba(16,18,24,.96)",
            border: `1px solid ${colors.lineStrong}`,
            borderRadius: 7,
            fontSize: 10,
            lineHeight: 1.5,
            whiteSpace: "nowrap",
          }}
        >
          <div style={{ color: colors.text3 }}>{hovered.d}</div>
          <div style={{ color: colors.text2 }}>
            {`开 ${price(hovered.o)} 高 ${price(hovered.h)} 低 ${price(hovered.l)} `}
            <b style={{ color: (hovered.c ?? 0) >= (hovered.o ?? 0) ? colors.up : colors.down }}>
              {`收 ${price(hovered.c)}`}
            </b>
          </div>
        </div>
      )}
    </div>
  );
}

function LastPriceTag({
  y,
  left,
  width,
  text,
}: {
  y: number;
  left: number;
  width: number;
  text: string;
}) {
  return (
    <g>
      <rect x={left} y={y - 8} width={width} height={16} rx={3} fill={colors.primary} />
      <text
        x={left + width / 2}
        y={y + 3.5}
        fontSize={9.5}
        fontWeight={700}
        textAnchor="middle"
        fill="#fff"
        fontFamily={fonts.mono}
      >
        {text}
      </text>
    </g>
  );
}

export function MaLegend() {
  return (
    <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
      {klineMaSeries.map((s) => (
        <span
          key={s.key}
          style={{
            display: "inline-flex",
            alignItems: "center",
            gap: 4,
            fontSize: 10.5,
            color: colors.text5,
          }}
        >
          <span style={{ width: 12, height: 2, background: s.color }} />
          {s.label}
        </span>
      ))}
    </div>
  );
}
