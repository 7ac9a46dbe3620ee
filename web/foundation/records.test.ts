import * as v from "valibot";
import { describe, expect, it } from "vitest";
import {
  BarsResponse,
  BookSummary,
  BriefIssue,
  chainPhaseLabel,
  cooldownLeft,
  CurrentUser,
  EngineStatus,
  NewsCluster,
  NewsDigest,
  NewsItem,
  NewsSource,
  PendingLine,
  Position,
  RuleChain,
  ScreenFilter,
  ScreenRow,
  Signal,
  SignalPage,
  SilentRule,
  Subscription,
  SymbolHealth,
  SymbolInfo,
} from "./records";
import { sampleChains, sampleNow } from "./sampleData";

describe("cooldownLeft", () => {
  const now = 1_000_000;
  it.each([
    { name: "no cooldown", until: null, want: 0 },
    { name: "zero", until: 0, want: 0 },
    { name: "in the past", until: now - 30, want: 0 },
    { name: "ending now", until: now, want: 0 },
    { name: "whole seconds ahead", until: now + 90, want: 90 },
  ])("$name", ({ until, want }) => {
    expect(cooldownLeft({ cooldown_until: until }, now)).toBe(want);
  });

  it("rounds a part second up so the countdown reaches 0 only when the cooldown is over", () => {
    expect(cooldownLeft({ cooldown_until: now + 10 }, now + 9.4)).toBe(1);
  });

  it("runs the sample range-break chain down to 0 at 240 s after load and keeps it there", () => {
    const chain = sampleChains.find((c) => c.rule_id === "range-break-1m")!;
    expect(cooldownLeft(chain, sampleNow)).toBe(240);
    expect(cooldownLeft(chain, sampleNow + 239)).toBe(1);
    expect(cooldownLeft(chain, sampleNow + 240)).toBe(0);
    expect(cooldownLeft(chain, sampleNow + 3600)).toBe(0);
  });
});

describe("chainPhaseLabel", () => {
  it.each([
    ["armed", "已布防"],
    ["cooldown", "冷却中"],
    ["paused", "paused"],
    ["toString", "toString"],
  ])("%s → %s", (phase, label) => {
    expect(chainPhaseLabel(phase)).toBe(label);
  });
});

describe("counts the engine may send unreadable", () => {
  const figures = [
    ["a count", 3, 3],
    ["zero", 0, 0],
    ["missing", undefined, null],
    ["null", null, null],
    ["a text", "3", null],
    ["negative", -1, null],
    ["too large to be a count", 1e308, null],
  ] as const;
  // [record, what else it needs, the count fields, what a missing count reads as]
  const fields = [
    [NewsCluster, { category: "energy" }, ["unread"], null],
    [NewsSource, { source: "jin10" }, ["fetched", "fresh"], null],
    [SignalPage, { signals: [] }, ["total", "offset"], null],
    [SignalPage, { signals: [] }, ["unread"], undefined],
    [BookSummary, {}, ["positions"], null],
    [EngineStatus, {}, ["enabled_rules"], null],
    [SilentRule, { rule_id: "r" }, ["quiet_h"], null],
  ] as const;
  const cases = fields.flatMap(([schema, rest, names, absent]) =>
    figures.map(([label, sent, want]) => ({
      schema: schema as v.GenericSchema,
      rest,
      names,
      label,
      sent,
      want: label === "missing" ? absent : want,
    })),
  );

  it.each(cases)("$names: $label", ({ schema, rest, names, sent, want }) => {
    const record = v.parse(schema, {
      ...rest,
      ...Object.fromEntries(names.map((n) => [n, sent])),
    }) as Record<string, unknown>;
    expect(names.map((n) => record[n])).toEqual(names.map(() => want));
  });

  it.each(figures.filter(([label]) => label !== "missing"))(
    "a digest's mentions and keyword hits: %s",
    (_, sent, want) => {
      const digest = v.parse(NewsDigest, {
        hotspots: [{ title: "原油", heat: sent }],
        keyword_hits: [{ keyword: "铜", count: sent }],
      });
      expect([digest.hotspots[0]?.heat, digest.keyword_hits[0]?.count]).toEqual([want, want]);
    },
  );
});

describe("counts drawn as they come read a fraction as none", () => {
  it.each([
    ["a cluster's unread", NewsCluster, { category: "energy" }, ["unread"]],
    ["a source's round", NewsSource, { source: "jin10" }, ["fetched", "fresh"]],
    ["a book's open positions", BookSummary, {}, ["positions"]],
    ["the enabled rules", EngineStatus, {}, ["enabled_rules"]],
  ] as const)("%s", (_, schema, rest, names) => {
    const sent = Object.fromEntries(names.map((n) => [n, 12.5]));
    const record = v.parse(schema as v.GenericSchema, { ...rest, ...sent }) as Record<
      string,
      unknown
    >;
    expect(names.map((n) => record[n])).toEqual(names.map(() => null));
  });

  it("a keyword's hits do too; a mention's heat and a rule's quiet hours may be fractions", () => {
    const digest = v.parse(NewsDigest, {
      hotspots: [{ title: "原油", heat: 12.5 }],
      keyword_hits: [{ keyword: "铜", count: 12.5 }],
    });
    const rule = v.parse(SilentRule, { rule_id: "r", quiet_h: 12.5 });
    expect([digest.keyword_hits[0]?.count, digest.hotspots[0]?.heat, rule.quiet_h]).toEqual([
      null,
      12.5,
      12.5,
    ]);
  });
});

describe("the signal rail's counts, drawn as they come", () => {
  it.each([
    [12, 12],
    [3.5, null],
  ])("%s reads as %s", (sent, want) => {
    const page = v.parse(SignalPage, { signals: [], total: sent, offset: sent, unread: sent });
    expect([page.total, page.offset, page.unread]).toEqual([want, want, want]);
  });
});

describe("counts the news hub draws as 0 when unreadable", () => {
  const sub = { id: "category:energy" };
  it.each([
    [3, 3],
    [-1, 0],
    [1e308, 0],
  ])("%s reads as %s", (sent, want) => {
    const read = v.parse(Subscription, { ...sub, unread: sent });
    const source = v.parse(NewsSource, { source: "jin10", fail_streak: sent });
    expect([read.unread, source.fail_streak]).toEqual([want, want]);
  });
});

describe("a news cluster's total, which paging counts down to", () => {
  it.each([
    [55, 55],
    [0, 0],
    [12.5, undefined],
    [1e308, undefined],
    [-1, undefined],
    ["55", undefined],
  ])("%s reads as %s", (total, want) => {
    expect(v.parse(NewsCluster, { category: "energy", total }).total).toBe(want);
  });
});

describe("identifiers the engine may send as numbers", () => {
  const dropped = Symbol("dropped");
  const sent = ["u7", "", 42, 0, -3, 1.5, NaN, 2 ** 53, {}, null] as const;
  // What each sent value reads as, with `bad` for one that is no usable identifier.
  const reads = (bad: unknown) => ["u7", "", "42", "0", "-3", bad, bad, bad, bad, bad];
  /** The field as the record reads it, with the rest of the record as given. */
  const field =
    (schema: v.GenericSchema, rest: object, name: string) =>
    (x: unknown): unknown => {
      const r = v.safeParse(schema, { ...rest, [name]: x });
      return r.success ? (r.output as Record<string, unknown>)[name] : dropped;
    };
  const position = { symbol: "SC", qty: 1, avg_price: 500 };
  // [field, its reading, what an unusable value reads as]
  const fields: [string, (x: unknown) => unknown, unknown][] = [
    ["CurrentUser.uid", field(CurrentUser, {}, "uid"), null],
    ["SymbolHealth.symbol", field(SymbolHealth, {}, "symbol"), dropped],
    ["SilentRule.rule_id", field(SilentRule, {}, "rule_id"), dropped],
    ["SilentRule.symbol", field(SilentRule, { rule_id: "r" }, "symbol"), ""],
    ["RuleChain.symbol", field(RuleChain, { rule_id: "r" }, "symbol"), dropped],
    ["RuleChain.rule_id", field(RuleChain, { symbol: "SC" }, "rule_id"), dropped],
    ["Signal.symbol", field(Signal, { fired_at: 1, dedup_key: "k" }, "symbol"), dropped],
    ["Signal.dedup_key", field(Signal, { fired_at: 1, symbol: "SC" }, "dedup_key"), dropped],
    ["Signal.rule_id", field(Signal, { fired_at: 1, symbol: "SC", dedup_key: "k" }, "rule_id"), ""],
    ["SymbolInfo.uid", field(SymbolInfo, { code: "sc" }, "uid"), dropped],
    ["SymbolInfo.code", field(SymbolInfo, { uid: "CN.INE.sc" }, "code"), dropped],
    ["Position.symbol", field(Position, position, "symbol"), dropped],
    ["Position.code", field(Position, position, "code"), undefined],
    ["Position.rule_id", field(Position, position, "rule_id"), undefined],
    ["PendingLine.code", field(PendingLine, { line: 1, state: "pullback" }, "code"), dropped],
    ["NewsItem.id", field(NewsItem, {}, "id"), dropped],
    ["Subscription.id", field(Subscription, {}, "id"), dropped],
    ["BriefIssue.symbol", field(BriefIssue, {}, "symbol"), undefined],
    ["BriefIssue.rule_id", field(BriefIssue, {}, "rule_id"), undefined],
    ["ScreenFilter.id", field(ScreenFilter, {}, "id"), dropped],
    ["ScreenRow.symbol", field(ScreenRow, {}, "symbol"), dropped],
    ["ScreenRow.filter_id", field(ScreenRow, { symbol: "SC" }, "filter_id"), ""],
    ["BarsResponse.symbol", field(BarsResponse, {}, "symbol"), ""],
  ];

  it.each(fields)("%s", (_, read, bad) => {
    expect(sent.map(read)).toEqual(reads(bad));
  });
});
