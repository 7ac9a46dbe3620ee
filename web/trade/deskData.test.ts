import type {
  Bar,
  MetaInfo,
  RuleChain,
  Signal,
  SymbolInfo,
  TradeSnapshot,
} from "../foundation/records";
import {
  chartRequest,
  chartSignature,
  initialSymbol,
  lastChangeText,
  positionMarks,
  stepSymbol,
  symbolOptions,
  timeframeOptions,
} from "./deskData";

const sym = (uid: string, is_continuous = false): SymbolInfo => ({
  uid,
  code: uid.split(".").pop()!,
  name: uid,
  py: "",
  exchange: uid.split(".")[1] ?? "",
  is_continuous,
});
const meta = (symbols: SymbolInfo[], timeframes: string[] = []): MetaInfo => ({
  live: true,
  now_ts: 0,
  symbols,
  timeframes,
});

it("orders symbols watched, outright, continuous and hints the rest", () => {
  const m = meta([sym("CN.X.c", true), sym("CN.X.b"), sym("CN.X.a"), sym("CN.X.w")]);
  const chains = [{ symbol: "CN.X.w" } as RuleChain];
  expect(symbolOptions(m, chains)).toEqual([
    { value: "CN.X.w", label: "w · X" },
    { value: "CN.X.a", label: "a · X", hint: "未订阅" },
    { value: "CN.X.b", label: "b · X", hint: "未订阅" },
    { value: "CN.X.c", label: "c · X", hint: "主连 · 未订阅" },
  ]);
  expect(symbolOptions(m, [])[3]).toEqual({ value: "CN.X.c", label: "c · X", hint: "主连" });
});

it.each([
  [
    ["1m", "5m", "1d", "4h"],
    ["分时", "1m", "5m", "1d"],
  ],
  [[], ["分时", "1m", "5m", "15m", "1h", "1d", "1w"]],
  [["3m"], ["分时", "1m", "5m", "15m", "1h", "1d", "1w"]],
])("timeframe options for %o", (tfs, want) => {
  expect(timeframeOptions(meta([], tfs)).map((o) => o.value)).toEqual(want);
});

it.each([
  [
    "5m",
    { timeframe: "5m", ma: "5,20,60", vma: "20", ref_ma: "1h:wma20,1d:wma20", macd: "12,26,9" },
  ],
  ["1h", { timeframe: "1h", ma: "5,20,60", vma: "20", macd: "12,26,9" }],
  ["分时", { timeframe: "1m", vma: "20" }],
])("the %s view asks for", (view, want) => {
  expect(chartRequest(view)).toEqual(want);
});

it("the signature changes with the last bar only", () => {
  const bars = [{ close_ts: 60, close: 1, volume: 2 }];
  expect(chartSignature("A|1m", bars)).toBe("A|1m|1|60|1|2");
  expect(chartSignature("A|1m", [{ close_ts: 60, close: 1 }])).toBe("A|1m|1|60|1|0");
});

it("picks the newest signal's symbol, else the first outright contract", () => {
  const m = meta([sym("CN.X.main", true), sym("CN.X.a"), sym("CN.X.b")]);
  const signal = (symbol: string, fired_at: number) => ({ symbol, fired_at }) as Signal;
  expect(initialSymbol(m, [signal("CN.X.a", 1), signal("CN.X.b", 2)])).toBe("CN.X.b");
  expect(initialSymbol(m, [signal("CN.Y.zz", 9)])).toBe("CN.X.a");
  expect(initialSymbol(meta([sym("CN.X.main", true)]), [])).toBe("CN.X.main");
  expect(initialSymbol(meta([]), [])).toBe("");
});

it("marks the first option position per underlying", () => {
  const snapshot = {
    positions: [
      { instrument: "option", underlying: "U", entry_underlying: 580, stop: 570, target: null },
      { instrument: "option", underlying: "U", entry_underlying: 1 },
      { instrument: "futures", underlying: "V", stop: 1 },
    ],
  } as unknown as TradeSnapshot;
  expect(positionMarks(snapshot)).toEqual({ U: { entry: 580, stop: 570 } });
});

it.each([
  ["c", 1, "a"],
  ["a", -1, "c"],
  ["b", 1, "c"],
  ["zz", 1, null],
] as const)("stepping from %s by %i gives %s", (from, step, want) => {
  const options = ["a", "b", "c"].map((value) => ({ value, label: value }));
  expect(stepSymbol(options, from, step)).toBe(want);
});

describe("the last bar's change", () => {
  const closes = (...cs: number[]): Bar[] =>
    cs.map((close, i) => ({
      close_ts: i * 60,
      open: close,
      high: close,
      low: close,
      close,
      volume: 1,
      trading_day: "",
    }));

  it.each<[string, string, Bar[]]>([
    ["a rise", "+1.50%", closes(100, 101.5)],
    ["no change", "+0.00%", closes(100, 100)],
    ["a fall", "-1.00%", closes(100, 99)],
    ["one bar", "", closes(100)],
    ["a previous close of 0", "", closes(0, 1)],
    ["a previous close far below", "", closes(1e-300, 1)],
    ["a change of 1e21 %", "", closes(1, 1e19)],
    ["closes too far apart to subtract", "", closes(-1.7e308, 1.7e308)],
  ])("%s reads %j", (_name, want, bars) => expect(lastChangeText(bars)).toBe(want));
});
