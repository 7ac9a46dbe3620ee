import type { NewsCluster, NewsDigest, NewsItem, NewsSource } from "../foundation/records";
import type { CalendarEvent } from "../foundation/replies";
import {
  appendUnique,
  calendarRows,
  clusterPaging,
  flipSubscription,
  heatShares,
  newsEmptyText,
  newsHubSubtitle,
} from "./newsHub";

const source = (ok: boolean, fetched: number | null) => ({ ok, fetched }) as NewsSource;
const cluster = (over: Partial<NewsCluster> = {}): NewsCluster => ({
  category: "energy",
  label: "能源",
  relevance: "",
  relevance_kind: "rule",
  unread: 3,
  items: [],
  ...over,
});
const digest = (over: Partial<NewsDigest>): NewsDigest => ({
  clusters: [cluster({ unread: 3 }), cluster({ category: "macro", unread: 4 })],
  hotspots: [],
  keyword_hits: [],
  read_later: [],
  generated_at: 0,
  ...over,
});

describe("newsHubSubtitle", () => {
  it.each([
    ["no sources key", {}, "资讯源状态未知 —— 这一版后端没返回源健康"],
    ["sources null, no note", { sources: null as never }, "资讯域未接入"],
    ["sources empty with a note", { sources: [], note: "资讯库未配置" }, "资讯库未配置"],
    [
      "sources present",
      { sources: [source(true, 5), source(false, 0), source(true, 7)] },
      "按类别归类 · 未读 7 · 2/3 源正常 · 本轮 12 条",
    ],
    [
      "a source without a fetched count",
      { sources: [source(true, 5), source(true, null)] },
      "按类别归类 · 未读 7 · 2/2 源正常 · 本轮 — 条",
    ],
    [
      "a cluster without an unread count",
      {
        clusters: [cluster({ unread: 3 }), cluster({ category: "macro", unread: null })],
        sources: [source(true, 5)],
      },
      "按类别归类 · 未读 — · 1/1 源正常 · 本轮 5 条",
    ],
    [
      "sources present and a note",
      { sources: [source(false, 0)], note: "全部失败" },
      "所有源本轮都抓取失败 —— 下面是之前留下的内容，不是当下",
    ],
  ])("%s", (_, over, want) => {
    expect(newsHubSubtitle(digest(over))).toBe(want);
  });
});

describe("newsEmptyText", () => {
  it.each([
    ["none, with a note", { sources: [], note: "未接入" }, "all", "未接入"],
    [
      "none, no note",
      { sources: [] },
      "all",
      "资讯域未接入 —— 去 check 一下 news.yaml 与数据库路径",
    ],
    [
      "all failed",
      { sources: [source(false, 0)], note: "x" },
      "all",
      "所有源本轮都没抓到，库里也没有可展示的内容 —— 看上面的源健康带",
    ],
    [
      "reported, all",
      { sources: [source(true, 0)] },
      "all",
      "本轮所有源都通了，但一条都没返回 —— 看上面的源健康带",
    ],
    [
      "reported, a category",
      { sources: [source(true, 0)] },
      "tech",
      "该类别下本轮没有条目，切到「全部」看其他类别",
    ],
    ["not reported", {}, "all", "暂无可展示的条目"],
  ])("%s", (_, over, filter, want) => {
    expect(newsEmptyText(digest(over), filter)).toBe(want);
  });
});

describe("clusterPaging", () => {
  const items = (n: number, from = 0) =>
    Array.from({ length: n }, (_, i) => ({ id: `n${from + i}` }) as NewsItem);

  it.each([
    [
      "first page of a long cluster",
      cluster({ items: items(12), total: 55 }),
      undefined,
      [12, 55, 43],
    ],
    ["after one more page", cluster({ items: items(12), total: 55 }), items(52), [52, 55, 3]],
    ["after the last page", cluster({ items: items(12), total: 55 }), items(55), [55, 55, 0]],
    ["no total: everything is shown", cluster({ items: items(12) }), undefined, [12, 12, 0]],
    [
      "more than the total never goes below 0",
      cluster({ items: items(3), total: 2 }),
      undefined,
      [3, 2, 0],
    ],
  ])("%s", (_, c, more, [shown, total, left]) => {
    expect(clusterPaging(c, more)).toMatchObject({ shown, total, left });
  });

  it("leaves nothing to ask for once a page brought nothing new", () => {
    const c = cluster({ items: items(12), total: 55 });
    expect(clusterPaging(c, items(52), true)).toMatchObject({ shown: 52, total: 55, left: 0 });
  });
});

describe("appendUnique", () => {
  const ids = (...list: string[]) => list.map((id) => ({ id }) as NewsItem);
  it.each([
    ["a fresh page", ids("a", "b"), ids("c", "d"), ["a", "b", "c", "d"]],
    ["a page repeating shown items", ids("a", "b"), ids("b", "c", "a"), ["a", "b", "c"]],
    ["a page repeating itself", ids("a"), ids("c", "c"), ["a", "c"]],
  ])("%s", (_, shown, page, want) => {
    expect(appendUnique(shown, page).map((i) => i.id)).toEqual(want);
  });
});

describe("flipSubscription", () => {
  const list = [
    { id: "category:energy", label: "能源", kind: "category", enabled: true, unread: 0 },
    { id: "channel:jin10", label: "金十", kind: "channel", enabled: false, unread: 2 },
  ];
  it.each([
    ["turns an enabled one off", "category:energy", false],
    ["turns a disabled one on", "channel:jin10", true],
    ["asks to enable an id the list does not hold", "channel:new", true],
  ])("%s", (_, id, enabled) => {
    const flipped = flipSubscription(list, id);
    expect(flipped.enabled).toBe(enabled);
    expect(flipped.list.find((s) => s.id === id)?.enabled ?? enabled).toBe(enabled);
    expect(list[0]!.enabled).toBe(true);
  });
});

describe("calendarRows", () => {
  const ev = (title: string, passed: boolean) => ({ title, passed }) as CalendarEvent;
  it("keeps the first three passed and the first six upcoming, in reply order", () => {
    const events = [
      ...Array.from({ length: 10 }, (_, i) => ev(`u${i}`, false)),
      ...Array.from({ length: 5 }, (_, i) => ev(`p${i}`, true)),
    ];
    const { passed, upcoming } = calendarRows(events);
    expect(passed.map((e) => e.title)).toEqual(["p0", "p1", "p2"]);
    expect(upcoming.map((e) => e.title)).toEqual(["u0", "u1", "u2", "u3", "u4", "u5"]);
  });
});

describe("heatShares", () => {
  it.each([
    ["half of the largest", [14, 7], [1, 0.5]],
    ["all zero divides by 1", [0, 0], [0, 0]],
  ])("%s", (_, heats, want) => {
    expect(heatShares(heats.map((heat) => ({ heat })))).toEqual(want);
  });
});
