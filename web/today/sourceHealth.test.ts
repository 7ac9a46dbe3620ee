import type { NewsSource } from "../foundation/records";
import {
  classifySourceHealth,
  sourceBandFigures,
  sourceBandVerdict,
  sourceHealthSummary,
  totalOf,
} from "./sourceHealth";

const src = (label: string, over: Partial<NewsSource> = {}): NewsSource => ({
  source: label,
  label,
  ok: true,
  stale: false,
  fetched: 10,
  fresh: 2,
  duration_ms: 0,
  error: null,
  fail_streak: 0,
  ...over,
});

describe("classifySourceHealth", () => {
  it.each([
    ["failed this round", { ok: false, stale: false }, "down"],
    ["never fetched", { ok: false, stale: true }, "never"],
    ["carried over", { ok: true, stale: true }, "carry"],
  ] as const)("%s goes to %s", (_, over, key) => {
    const classes = classifySourceHealth([src("a"), src("x", over), src("b")]);
    expect(classes[key].map((s) => s.label)).toEqual(["x"]);
    expect(classes.fine).toBe(2);
  });

  it("keeps the input order within a class", () => {
    const down = { ok: false, stale: false };
    const classes = classifySourceHealth([src("c", down), src("a", down), src("b", down)]);
    expect(classes.down.map((s) => s.label)).toEqual(["c", "a", "b"]);
  });
});

describe("sourceHealthSummary", () => {
  it.each([
    ["no list", undefined, null],
    ["an empty list", [], null],
    [
      "all fine",
      [src("a", { fetched: 3 }), src("b", { fetched: 4 })],
      { tone: "ok", text: "2 个源全通 · 本轮抓取 7 条" },
    ],
    [
      "all fine, one without a fetched count",
      [src("a", { fetched: 3 }), src("b", { fetched: null })],
      { tone: "ok", text: "2 个源全通 · 本轮抓取 — 条" },
    ],
    [
      "one failed without a streak",
      [src("财联社", { ok: false }), src("b"), src("c")],
      { tone: "up", text: "财联社 未抓到 · 其余 2 个源正常" },
    ],
    [
      "two failed, the longest streak counts",
      [
        src("甲", { ok: false, fail_streak: 2 }),
        src("乙", { ok: false, fail_streak: 5 }),
        src("c"),
      ],
      { tone: "up", text: "甲、乙 未抓到（连续 5 轮） · 其余 1 个源正常" },
    ],
    [
      "carried and never fetched together",
      [src("a", { stale: true }), src("b", { ok: false, stale: true }), src("c")],
      { tone: "warn", text: "2 个源本轮没回源，数字来自上次运行" },
    ],
  ] as const)("%s", (_, sources, want) => {
    expect(sourceHealthSummary(sources as NewsSource[] | undefined)).toEqual(want);
  });
});

describe("source band", () => {
  it.each([
    [
      "a failure wins over stale sources",
      [src("a", { ok: false }), src("b", { stale: true })],
      "up",
      "1 个源失败",
    ],
    ["stale only", [src("a", { stale: true }), src("b")], "warn", "1 个源未回源"],
    ["all fine", [src("a"), src("b")], "ok", "全部正常"],
  ] as const)("%s", (_, sources, tone, text) => {
    const verdict = sourceBandVerdict(classifySourceHealth(sources));
    expect([verdict.tone, verdict.text]).toEqual([tone, text]);
    expect(verdict.tint === null).toBe(tone === "ok");
  });

  it.each([
    ["no durations measured", [0, 0], null],
    ["shortest and longest above 0", [320, 0, 5000, 900], [320, 5000]],
  ] as const)("durations: %s", (_, durations, want) => {
    const figures = sourceBandFigures(durations.map((d, i) => src(`s${i}`, { duration_ms: d })));
    expect(figures.durations).toEqual(want);
  });

  it("adds up fetched and fresh", () => {
    const f = sourceBandFigures([
      src("a", { fetched: 3, fresh: 0 }),
      src("b", { fetched: 4, fresh: 0 }),
    ]);
    expect([f.fetched, f.fresh]).toEqual([7, 0]);
  });

  it("gives no sum of a figure some source did not send", () => {
    const f = sourceBandFigures([src("a", { fetched: 3, fresh: 0 }), src("b", { fresh: null })]);
    expect([f.fetched, f.fresh]).toEqual([13, null]);
  });
});

describe("totalOf", () => {
  it.each([
    ["nothing", [], 0],
    ["counts", [3, 4], 7],
    ["one unknown", [3, null], null],
    ["a sum too large to hold", [1e308, 1e308], null],
  ])("%s", (_, counts, want) => {
    expect(totalOf(counts)).toBe(want);
  });
});
