import { act, render, screen } from "@testing-library/react";

import type { Bar, MacdSeries } from "../../foundation/records";
import { createStore } from "../../foundation/store";
import { colors } from "../../foundation/theme";
import { KlineLegend, type KlineLegendProps } from "./KlineLegend";

const bar = (minute: number, open: number, close: number): Bar => ({
  close_ts: 1_790_000_000 + 60 * minute,
  open,
  high: Math.max(open, close) + 1,
  low: Math.min(open, close) - 1,
  close,
  volume: 1000 * minute,
  trading_day: "2026-09-21",
});

const bars = [bar(1, 10, 12), bar(2, 12, 11.5), bar(3, 11.5, 13.25)];
const indexOf = (list: readonly Bar[]) => new Map(list.map((b, i) => [b.close_ts, i]));
const macd: MacdSeries = {
  label: "MACD(12,26,9)",
  dif: [0.1, -0.2, 0.3],
  dea: [0.05, -0.1, 0.2],
  hist: [0.05, -0.1, 0.1],
};

/** A colour as the page writes it back. */
function css(color: string): string {
  const probe = document.createElement("span");
  probe.style.color = color;
  return probe.style.color;
}

/** The legend's lines as a user sees them: hidden rows left out. */
function lines(): string[] {
  const legend = screen.getByTestId("kline.legend.head").parentElement!;
  return [...legend.children]
    .filter((row) => (row as HTMLElement).style.display !== "none")
    .map((row) =>
      [...row.children]
        .map((cell) => cell.textContent)
        .filter(Boolean)
        .join(" | "),
    );
}

/** The colour of the cell whose text is exactly `text`. */
const colorOf = (text: string) => screen.getByText(text).style.color;

function renderLegend(over: Partial<KlineLegendProps> = {}) {
  const hover = createStore<Bar | null>(null);
  const props: KlineLegendProps = {
    symbol: "CN.SHFE.au2612",
    timeframe: "1m",
    bars,
    index: indexOf(bars),
    hover,
    precision: 2,
    maLines: [],
    vmaLines: [],
    refLines: [],
    macd,
    ...over,
  };
  const view = render(<KlineLegend {...props} />);
  const rerender = (next: Partial<KlineLegendProps>) =>
    view.rerender(<KlineLegend {...props} {...next} />);
  return { hover, rerender };
}

describe("the K-line legend", () => {
  it("follows the pointer: the last bar, the hovered one, the last again", () => {
    const { hover } = renderLegend();
    const last = [
      "1m | 最新 09-21 22:16",
      "▲ | O 11.50 | H 14.25 | L 10.50 | C 13.25 | 量 3,000",
      "MACD(12,26,9) | DIF 0.300 | DEA 0.200 | 柱 0.100",
    ];
    expect(lines()).toEqual(last);
    expect(colorOf("▲")).toBe(css(colors.up));

    act(() => hover.set(bars[1]!));
    expect(lines()).toEqual([
      "1m | 悬停",
      "▼ | O 12.00 | H 13.00 | L 10.50 | C 11.50 | 量 2,000",
      "MACD(12,26,9) | DIF -0.200 | DEA -0.100 | 柱 -0.100",
    ]);
    expect(colorOf("悬停")).toBe(css(colors.primarySoft));
    expect(colorOf("▼")).toBe(css(colors.down));
    expect(colorOf("11.50")).toBe(css(colors.down));
    expect(colorOf("柱 -0.100")).toBe(css(colors.down));

    act(() => hover.set(null));
    expect(lines()).toEqual(last);
    expect(colorOf("最新 09-21 22:16")).toBe("");
    expect(colorOf("13.25")).toBe(css(colors.up));
  });

  it("keeps the hovered bar through a render with new data, in its new precision", () => {
    const { hover, rerender } = renderLegend();
    act(() => hover.set(bars[0]!));
    const more = [...bars, bar(4, 13, 14)];
    rerender({ bars: more, index: indexOf(more), precision: 3 });
    expect(lines()).toEqual([
      "1m | 悬停",
      "▲ | O 10.000 | H 13.000 | L 9.000 | C 12.000 | 量 1,000",
      "MACD(12,26,9) | DIF 0.100 | DEA 0.050 | 柱 0.050",
    ]);
  });

  it("writes the MACD line that arrives while the pointer rests, at the hovered bar", () => {
    const { hover, rerender } = renderLegend({ macd: null });
    act(() => hover.set(bars[0]!));
    expect(lines()).toHaveLength(2);
    rerender({ macd });
    expect(lines()[2]).toBe("MACD(12,26,9) | DIF 0.100 | DEA 0.050 | 柱 0.050");
    expect(colorOf("DIF 0.100")).not.toBe("");
  });

  it("writes a MACD value too large to print as a figure as a dash", () => {
    renderLegend({ macd: { ...macd, dif: [0, 0, 1e21], hist: [0, 0, -3e300] } });
    expect(lines()[2]).toBe("MACD(12,26,9) | DIF — | DEA 0.200 | 柱 —");
  });

  it("shows only the timeframe without bars, and no MACD line without values", () => {
    renderLegend({
      bars: [],
      index: new Map(),
      macd: { label: "MACD", dif: [null], dea: [null], hist: [null] },
    });
    expect(lines()).toEqual(["1m"]);
  });
});
