import type { NewsDigest, TradeSnapshot } from "../foundation/records";
import type { Watchlist } from "../foundation/replies";
import { markFallback } from "../foundation/connection";
import { buildRefPickerData } from "./refPickerData";

const trade = { positions: [{ symbol: "CN.INE.sc2612", name: "SC 原油主连" }] } as TradeSnapshot;
const watchlist = {
  slots: 9,
  markets: [
    { key: "cn", label: "国内", pinned_over_slots: 0, entries: [{ symbol: "A" }, { symbol: "B" }] },
    { key: "us", label: "美股", pinned_over_slots: 0, entries: [{ symbol: "B" }, { symbol: "C" }] },
  ],
} as unknown as Watchlist;
const item = (n: number) => ({ id: `n_${n}`, title: `新闻 ${n}` });
const digest = {
  clusters: [{ items: [1, 2, 3, 4, 5].map(item) }, { items: [6, 7, 8, 9, 10].map(item) }],
} as unknown as NewsDigest;

describe("buildRefPickerData", () => {
  const data = buildRefPickerData(trade, watchlist, digest);

  it("offers each position, each watched symbol once and the first eight news items", () => {
    expect(data.positions).toEqual([
      { type: "position", symbol: "CN.INE.sc2612", label: "SC 原油主连 持仓" },
    ]);
    expect(data.markets.map((r) => r.label)).toEqual(["A", "B", "C"]);
    expect(data.news.map((r) => r.label)).toEqual([1, 2, 3, 4, 5, 6, 7, 8].map((n) => `新闻 ${n}`));
    expect(data.news[0]).toEqual({ type: "news", id: "n_1", label: "新闻 1" });
  });

  it("offers a news item filed under two clusters once, still eight in all", () => {
    const twice = {
      clusters: [{ items: [1, 2, 3].map(item) }, { items: [3, 4, 2, 5, 6, 7, 8, 9].map(item) }],
    } as unknown as NewsDigest;
    const news = buildRefPickerData(trade, watchlist, twice).news;
    expect(news.map((r) => r.label)).toEqual([1, 2, 3, 4, 5, 6, 7, 8].map((n) => `新闻 ${n}`));
  });
});

describe("a picker read that failed", () => {
  const down = { kind: "down", message: "HTTP 502", status: 502 } as const;
  const standIn = <T extends object>(value: T): T => markFallback(structuredClone(value), down);

  it.each([
    ["positions", () => buildRefPickerData(standIn(trade), watchlist, digest)],
    ["markets", () => buildRefPickerData(trade, standIn(watchlist), digest)],
    ["news", () => buildRefPickerData(trade, watchlist, standIn(digest))],
  ] as const)("offers no %s from its stand-in and keeps the other groups", (group, build) => {
    const data = build();
    expect(data[group]).toEqual([]);
    for (const other of ["positions", "markets", "news"] as const) {
      if (other !== group) expect(data[other].length).toBeGreaterThan(0);
    }
  });
});
