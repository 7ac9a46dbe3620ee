import type { ApiFailure } from "../connection";
import type { MetaInfo, NewsDigest, RuleChain, Signal, SymbolInfo } from "../records";
import {
  buildPaletteEntries,
  paletteSourcesFailing,
  rankSymbols,
  symbolRank,
  type PaletteSources,
} from "./paletteEntries";

const NOW = 1_800_000_000;

const sym = (uid: string, fields: Partial<SymbolInfo> = {}): SymbolInfo => ({
  uid,
  code: uid.split(".").at(-1)!,
  name: "",
  py: "",
  exchange: uid.split(".")[1] ?? "",
  is_continuous: false,
  ...fields,
});

const sc2612 = sym("CN.INE.sc2612", { name: "原油 2612", py: "yy" });
const scMain = sym("CN.INE.sc", { name: "原油主连", py: "yyzl", is_continuous: true });
const au = sym("CN.SHFE.au2612", { name: "黄金 2612", py: "hj" });
const ta = sym("CN.CZCE.TA601", { name: "PTA 601", py: "pta" });

const signal = (i: number, fields: Partial<Signal> = {}): Signal => ({
  rule_id: `rule-${i}`,
  symbol: `SYM${i}`,
  direction: "long",
  timeframe: "1m",
  fired_at: NOW - 120,
  trigger_price: 100 + i,
  dedup_key: `key-${i}`,
  context: {},
  priority: "normal",
  ...fields,
});

const chain = (i: number, fields: Partial<RuleChain> = {}): RuleChain => ({
  symbol: `SYM${i}`,
  rule_id: `chain-${i}`,
  phase: "armed",
  stage: 2,
  chain_len: 3,
  ttl_left: 5,
  ttl_bars: 12,
  armed_at: null,
  cooldown_until: null,
  cooldown_s: 1800,
  last_fired_ts: null,
  steps: [],
  ...fields,
});

const meta = (symbols: SymbolInfo[]): MetaInfo => ({
  live: true,
  now_ts: NOW,
  symbols,
  timeframes: [],
});

const digest = (titles: string[]): NewsDigest => ({
  clusters: [
    {
      category: "energy",
      label: "能源",
      relevance: "",
      relevance_kind: "rule",
      unread: 0,
      items: titles.map((title, i) => ({
        id: `n_${i}`,
        title,
        source: "s",
        channel: "c",
        category: "energy",
        published_at: NOW,
        body: "",
      })),
    },
  ],
  hotspots: [],
  keyword_hits: [],
  read_later: [],
  generated_at: NOW,
});

const range = (n: number) => Array.from({ length: n }, (_, i) => i);

describe("symbolRank", () => {
  it.each([
    ["exact code", "sc2612", 0],
    ["exact uid", "cn.ine.sc2612", 0],
    ["code prefix", "sc26", 1],
    ["exact pinyin", "yy", 2],
    ["exact name", "原油 2612", 2],
    ["pinyin prefix", "y", 3],
    ["name part", "2612", 4],
    ["name contains", "油 26", 4],
    ["uid contains", "ine", 5],
    ["code contains", "c26", 5],
    ["no match", "zz", null],
  ])("%s", (_, q, want) => {
    expect(symbolRank(sc2612, q)).toBe(want);
  });

  it("treats missing fields as empty", () => {
    const bare = { uid: "X.Y.z1" } as SymbolInfo;
    expect(symbolRank(bare, "z1")).toBe(5);
    expect(symbolRank(bare, "q")).toBeNull();
  });
});

describe("rankSymbols", () => {
  it("puts the symbol whose code equals the query first", () => {
    const found = rankSymbols([scMain, sc2612, sym("CN.X.sc")], "sc2612", []);
    expect(found.map((s) => s.uid)).toEqual(["CN.INE.sc2612"]);
    const all = rankSymbols([sym("CN.A.xsc"), sc2612, sym("CN.B.sc")], "sc", []);
    expect(all.map((s) => s.uid)).toEqual(["CN.B.sc", "CN.INE.sc2612", "CN.A.xsc"]);
  });

  it("lists a continuous contract after an ordinary one of the same rank", () => {
    const zz = sym("CN.Z.sc", { is_continuous: false });
    expect(rankSymbols([scMain, zz], "sc", []).map((s) => s.uid)).toEqual(["CN.Z.sc", "CN.INE.sc"]);
  });

  it("orders equal ranks by uid", () => {
    const found = rankSymbols([sym("CN.B.ab1"), sym("CN.A.ab2")], "ab", []);
    expect(found.map((s) => s.uid)).toEqual(["CN.A.ab2", "CN.B.ab1"]);
  });

  it("finds a symbol by its pinyin initials", () => {
    expect(rankSymbols([sc2612, au, ta], "hj", [])).toEqual([au]);
  });

  it("lists the recent symbols in their order without a query", () => {
    const found = rankSymbols([sc2612, au, ta], "", [ta.uid, "CN.GONE.x", sc2612.uid]);
    expect(found).toEqual([ta, sc2612]);
  });

  it("keeps eight at most", () => {
    const many = range(12).map((i) => sym(`CN.X.ab${i}`));
    expect(rankSymbols(many, "ab", [])).toHaveLength(8);
  });
});

describe("buildPaletteEntries", () => {
  const groupsOf = (entries: { group: string }[]) => entries.map((e) => e.group);

  it("without a query: recent symbols, signals to five rows, chains and every page", () => {
    const sources: PaletteSources = {
      meta: meta([sc2612, au, ta]),
      signals: range(10).map((i) => signal(i)),
      chains: range(4).map((i) => chain(i)),
      digest: digest(["原油大涨"]),
    };
    const entries = buildPaletteEntries(sources, "", [au.uid, ta.uid], NOW);
    expect(groupsOf(entries)).toEqual([
      ...["标的", "标的"],
      ...["信号", "信号", "信号"],
      ...["规则链路", "规则链路", "规则链路", "规则链路"],
      ...["页面", "页面", "页面", "页面", "页面", "页面"],
    ]);
    expect(entries.slice(0, 2).map((e) => e.title)).toEqual([
      "黄金 2612\u3000au2612",
      "PTA 601\u3000TA601",
    ]);
  });

  it("with a query matching 8 symbols and 10 signals: 8 symbols and 1 signal", () => {
    const symbols = range(10).map((i) => sym(`CN.X.ab${i}`));
    const signals = range(10).map((i) => signal(i, { rule_id: `ab-${i}` }));
    const entries = buildPaletteEntries(
      { meta: meta(symbols), signals, chains: [], digest: null },
      "AB",
      [],
      NOW,
    );
    expect(groupsOf(entries)).toEqual([...Array(8).fill("标的"), "信号"]);
  });

  it("with a query stops signals at six rows in all", () => {
    const signals = range(10).map((i) => signal(i));
    const entries = buildPaletteEntries(
      { meta: meta([sym("CN.X.rule")]), signals, chains: null, digest: null },
      "rule",
      [],
      NOW,
    );
    expect(groupsOf(entries)).toEqual(["标的", ...Array(5).fill("信号")]);
  });

  it("shapes symbol, signal, news, chain and page rows", () => {
    const sources: PaletteSources = {
      meta: meta([
        sym("CN.INE.oil1", { name: "" }),
        sym("CN.INE.oilc", { name: "油连", is_continuous: true }),
      ]),
      signals: [
        signal(1, { symbol: "oil", dedup_key: "k/1 &", tentative: true, trigger_price: 578.4 }),
      ],
      chains: [
        chain(1, { symbol: "oil", phase: "cooldown", stage: 3 }),
        chain(2, { symbol: "oil", phase: "odd" }),
      ],
      digest: digest(["Oil 减产", "黄金"]),
    };
    const entries = buildPaletteEntries(sources, " OIL ", [], NOW);
    const pick = (e: (typeof entries)[number]) => [e.group, e.title, e.detail, e.hint, e.to];
    expect(entries.map(pick)).toEqual([
      ["标的", "oil1\u3000oil1", "INE · 打开 K 线", undefined, "/trade?sym=CN.INE.oil1"],
      ["标的", "油连\u3000oilc", "主连 · 仅供看图", undefined, "/trade?sym=CN.INE.oilc"],
      ["信号", "oil · rule-1", "2 分钟前 · 触发价 578.4", "待确认", "/trade?focus=k%2F1%20%26"],
      [
        "资讯",
        "Oil 减产",
        "就这条去问 AI",
        undefined,
        expect.stringMatching(/^\/ai\?q=.*&ref=news%3An_0$/),
      ],
      ["规则链路", "chain-1 · oil", "冷却中 · 第 3/3 段", undefined, "/trade"],
      ["规则链路", "chain-2 · oil", "odd · 第 2/3 段", undefined, "/trade"],
    ]);
  });

  it("gives a signal without a readable trigger price the missing mark the signal rail shows", () => {
    const sources: PaletteSources = {
      meta: null,
      signals: [signal(1, { trigger_price: null })],
      chains: null,
      digest: null,
    };
    expect(buildPaletteEntries(sources, "sym1", [], NOW)[0]?.detail).toBe("2 分钟前 · 触发价 --");
  });

  it("lists news only with a query, six at most", () => {
    const sources: PaletteSources = {
      meta: null,
      signals: null,
      chains: null,
      digest: digest(range(9).map((i) => `原油 ${i}`)),
    };
    expect(groupsOf(buildPaletteEntries(sources, "", [], NOW))).not.toContain("资讯");
    expect(groupsOf(buildPaletteEntries(sources, "原油", [], NOW))).toEqual(Array(6).fill("资讯"));
  });

  it("keeps six chains at most, with or without a query", () => {
    const sources: PaletteSources = {
      meta: null,
      signals: null,
      chains: range(9).map((i) => chain(i)),
      digest: null,
    };
    for (const q of ["", "chain"]) {
      expect(
        buildPaletteEntries(sources, q, [], NOW).filter((e) => e.group === "规则链路"),
      ).toHaveLength(6);
    }
  });

  it("finds the settings page by its label", () => {
    const sources: PaletteSources = { meta: meta([]), signals: [], chains: [], digest: digest([]) };
    expect(buildPaletteEntries(sources, "设置", [], NOW).map((e) => [e.title, e.to])).toEqual([
      ["设置", "/settings"],
    ]);
  });

  it("lists nothing from a source that has not answered", () => {
    const none: PaletteSources = { meta: null, signals: null, chains: null, digest: null };
    expect(groupsOf(buildPaletteEntries(none, "x", [], NOW))).toEqual([]);
  });
});

describe("paletteSourcesFailing", () => {
  const failure = (path: string): ApiFailure => ({ path, message: "x", since: 0 });
  it.each([
    ["/api/meta", true],
    ["/api/signals?limit=80", true],
    ["/api/signals?limit=50", true],
    ["/api/chains", true],
    ["/api/workbench/news/digest", true],
    ["/api/signals", false],
    ["/api/health", false],
    ["/api/workbench/news/digestive", false],
  ])("%s", (path, want) => {
    expect(paletteSourcesFailing([failure("/api/health"), failure(path)])).toBe(want);
  });
});
