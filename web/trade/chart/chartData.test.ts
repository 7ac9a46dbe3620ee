import type { Bar } from "../../foundation/records";
import type { SignalMarker, TradeSpan } from "../../foundation/replies";
import {
  barIndexByClose,
  chartStatusLine,
  collapseTimes,
  countInView,
  findSelection,
  firstVisibleRange,
  latestSignalBoxes,
  markerOnBar,
  onLoadedBars,
  type StatusInput,
} from "./chartData";

const bar = (close_ts: number): Bar => ({
  close_ts,
  open: 1,
  high: 1,
  low: 1,
  close: 1,
  volume: 1,
  trading_day: "2026-10-15",
});
const marker = (bucket_ts: number, over: Partial<SignalMarker> = {}): SignalMarker => ({
  bucket_ts,
  trigger_price: 100,
  direction: "long",
  dedup_key: `k${bucket_ts}`,
  ...over,
});

describe("firstVisibleRange", () => {
  it.each([
    ["5m, 1500 bars, 1000 px", 1500, 1000, "5m", { from: 1331, to: 1499 }],
    ["30 bars fit", 30, 1000, "5m", { from: -0.5, to: 29 }],
    ["unknown width counts 950 px", 1500, undefined, "1d", { from: 1500 - 98, to: 1499 }],
    ["at least 40 bars", 1500, 100, "1w", { from: 1460, to: 1499 }],
  ])("%s", (_name, n, width, tf, want) => {
    expect(firstVisibleRange(n, width, tf)).toEqual(want);
  });
});

describe("markers on the loaded bars", () => {
  const bars = [bar(100), bar(200), bar(300), bar(400)];
  const index = barIndexByClose(bars);

  it("keeps only markers whose bucket is a loaded close", () => {
    const loaded = onLoadedBars([marker(50), marker(200), marker(250)], index);
    expect(loaded.map((m) => m.bucket_ts)).toEqual([200]);
    expect(onLoadedBars([marker(200)], new Map())).toEqual([]);
  });

  it("counts markers within one bar of the visible range", () => {
    const loaded = [marker(100), marker(200), marker(300), marker(400)];
    expect(countInView(loaded, index, { from: 2, to: 3 })).toBe(3);
    expect(countInView(loaded, index, null)).toBe(4);
  });

  it.each([
    ["the marker drawn on the bar", bar(200), "k200"],
    ["the last of several on one bar", bar(300), "second"],
    ["nothing on a bar without one", bar(400), undefined],
    ["nothing without a bar", undefined, undefined],
  ])("a click picks %s", (_name, clicked, want) => {
    const markers = [
      marker(50), // older than the first loaded bar: never picked through bar 0
      marker(200),
      marker(300, { dedup_key: "first" }),
      marker(300, { dedup_key: "second" }),
      marker(900), // later than the last loaded bar
    ];
    expect(markerOnBar(markers, clicked)?.dedup_key).toBe(want);
  });
});

it("selects a folded member at its own trigger price", () => {
  const group = marker(200, { members: [{ dedup_key: "m1", trigger_price: 88 }] });
  expect(findSelection([group], "m1")).toEqual({ marker: group, price: 88 });
  expect(findSelection([group], "k200")?.price).toBe(100);
  expect(findSelection([group], "zz")).toBeUndefined();
});

it("keeps the three newest set-up boxes, oldest first", () => {
  const boxed = [4, 1, 3, 2].map((t) =>
    marker(t, { box: { high: 2, low: 1, from_ts: t - 1, to_ts: t } }),
  );
  expect(latestSignalBoxes([...boxed, marker(9)]).map((b) => b.toTs)).toEqual([2, 3, 4]);
});

describe("chartStatusLine", () => {
  const base: StatusInput = {
    total: 30,
    barCount: 30,
    inView: 0,
    loadedMarkers: 0,
    allMarkers: [],
    firstBarClose: 1,
    loadedFills: [],
    trades: [],
    dropped: [],
  };
  const trade = (open: boolean): TradeSpan => ({
    entry: { bucket_ts: 1, price: 1 },
    exit: null,
    pnl_pct: null,
    signal_key: "k",
    open,
  });

  it.each([
    [
      "19 bars",
      { barCount: 19, total: 19 },
      "仅 19 根，不足 20 根暂不画标注　·　选一条信号看它的触发价",
    ],
    [
      "more bars stored than loaded",
      { barCount: 1500, total: 5000 },
      "库里共 5000 根　·　标注 图上 0 · 已加载 0 · 库里 0 条　·　选一条信号看它的触发价",
    ],
    [
      "markers out of view and not loaded",
      {
        inView: 1,
        loadedMarkers: 2,
        allMarkers: [marker(1), marker(2), marker(3)],
        firstBarClose: 2,
      },
      "标注 图上 1 · 已加载 2 · 库里 3 条，其中 1 条在视野外，库里另 1 条在更早的未加载区间　·　选一条信号看它的触发价",
    ],
    [
      "a marker between two loaded bars, besides one the engine dropped",
      {
        inView: 2,
        loadedMarkers: 2,
        allMarkers: [marker(1), marker(2), marker(3)],
        firstBarClose: 1,
        dropped: [{}],
      },
      "标注 图上 2 · 已加载 2 · 库里 3 条　·　⚠ 2 条落不到本周期序列　·　选一条信号看它的触发价",
    ],
    [
      "no bars at all",
      { barCount: 0, total: 0, allMarkers: [marker(1)], firstBarClose: null },
      "标注 图上 0 · 已加载 0 · 库里 1 条，库里另 1 条在更早的未加载区间　·　选一条信号看它的触发价",
    ],
    [
      "trades, folded signals and dropped items",
      {
        loadedFills: [{ kind: "entry", bucket_ts: 1, price: 1, signal_key: "k" }],
        trades: [trade(false), trade(true)],
        allMarkers: [marker(1, { count: 3 }), marker(2)],
        loadedMarkers: 2,
        inView: 2,
        dropped: [{}, {}],
      },
      "标注 图上 2 · 已加载 2 · 库里 2 条　·　交易 2 笔（离场 1，持仓中 1）　·　2 条已折叠进 ×N 标记　·　⚠ 2 条落不到本周期序列　·　选一条信号看它的触发价",
    ],
  ])("%s", (_name, over, want) => {
    expect(chartStatusLine({ ...base, ...over })).toBe(want);
  });
});

describe("collapseTimes", () => {
  it.each([
    ["sorted input is returned as is", [1, 2, 3], [1, 2, 3]],
    ["duplicates keep the later point", [1, 2, 2, 3], [1, 2, 3]],
    ["unsorted input is sorted", [3, 1, 2], [1, 2, 3]],
  ])("%s", (_name, times, want) => {
    const points = times.map((time, i) => ({ time, i }));
    expect(collapseTimes(points).map((p) => p.time)).toEqual(want);
  });

  it("keeps the later of two points on one time", () => {
    const points = [
      { time: 1, v: "a" },
      { time: 1, v: "b" },
    ];
    expect(collapseTimes(points)).toEqual([{ time: 1, v: "b" }]);
  });
});
