import { render } from "preact";

import type { Bar, MacdSeries } from "../../foundation/records";
import { createStore } from "../../foundation/store";
import { preactRoot } from "../../preactRoot.testing";
import { KlineLegend, type KlineLegendProps } from "./KlineLegend";

// The build runs the pages on preact/compat; this file renders the legend with it, not with React:
// its figures are text nodes of its own inside elements preact renders empty.
vi.mock("react", () => import("preact/compat"));
vi.mock("react/jsx-runtime", () => import("preact/jsx-runtime"));
vi.mock("react/jsx-dev-runtime", () => import("preact/jsx-runtime"));

const root = preactRoot();

const bar = (minute: number, open: number, close: number): Bar => ({
  close_ts: 1_790_000_000 + 60 * minute,
  open,
  high: close + 1,
  low: open - 1,
  close,
  volume: 100,
  trading_day: "2026-09-21",
});

const bars = [bar(1, 10, 12), bar(2, 12, 13)];
const macd: MacdSeries = { label: "MACD", dif: [0.1, 0.2], dea: [0, 0], hist: [0.1, 0.2] };

const text = () => root().textContent;

it("keeps its figures through preact's renders, on the bar the pointer rests on", () => {
  const hover = createStore<Bar | null>(null);
  const props: KlineLegendProps = {
    symbol: "CN.SHFE.au2612",
    timeframe: "1m",
    bars,
    index: new Map(bars.map((b, i) => [b.close_ts, i])),
    hover,
    precision: 1,
    maLines: [],
    vmaLines: [],
    refLines: [],
    macd: null,
  };
  render(<KlineLegend {...props} />, root());
  expect(text()).toBe("1m最新 09-21 22:15▲O 12.0H 14.0L 11.0C 13.0量 100");

  hover.set(bars[0]!);
  expect(text()).toBe("1m悬停▲O 10.0H 13.0L 9.0C 12.0量 100");

  render(<KlineLegend {...props} timeframe="5m" macd={macd} precision={2} />, root());
  expect(text()).toBe("5m悬停▲O 10.00H 13.00L 9.00C 12.00量 100MACDDIF 0.100DEA 0.000柱 0.100");

  hover.set(null);
  expect(text()).toBe(
    "5m最新 09-21 22:15▲O 12.00H 14.00L 11.00C 13.00量 100MACDDIF 0.200DEA 0.000柱 0.200",
  );
});
