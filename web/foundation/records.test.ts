import * as v from "valibot";
import { describe, expect, it } from "vitest";
import {
  BookSummary,
  chainPhaseLabel,
  cooldownLeft,
  NewsCluster,
  NewsSource,
  SignalPage,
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

describe("NewsCluster", () => {
  it.each([
    ["a count", 3, 3],
    ["zero", 0, 0],
    ["missing", undefined, null],
    ["null", null, null],
    ["a text", "3", null],
    ["negative", -1, null],
  ])("unread: %s", (_, unread, want) => {
    expect(v.parse(NewsCluster, { category: "energy", unread }).unread).toBe(want);
  });
});

describe("NewsSource", () => {
  it.each([
    ["a count", 3, 3],
    ["zero", 0, 0],
    ["missing", undefined, null],
    ["null", null, null],
    ["a text", "3", null],
    ["negative", -1, null],
  ])("fetched and fresh: %s", (_, figure, want) => {
    const source = v.parse(NewsSource, { source: "jin10", fetched: figure, fresh: figure });
    expect([source.fetched, source.fresh]).toEqual([want, want]);
  });
});

describe("SignalPage", () => {
  it.each([
    ["a count", 120, 120],
    ["zero", 0, 0],
    ["missing", undefined, null],
    ["null", null, null],
    ["a text", "120", null],
    ["negative", -1, null],
  ])("total and offset: %s", (_, figure, want) => {
    const page = v.parse(SignalPage, { total: figure, offset: figure, signals: [] });
    expect([page.total, page.offset]).toEqual([want, want]);
  });

  it.each([
    ["a count", 3, 3],
    ["zero", 0, 0],
    ["missing", undefined, undefined],
    ["null", null, null],
    ["a text", "3", null],
    ["negative", -1, null],
  ])("unread: %s", (_, unread, want) => {
    expect(v.parse(SignalPage, { unread, signals: [] }).unread).toBe(want);
  });
});

describe("BookSummary", () => {
  it.each([
    ["a count", 2, 2],
    ["zero", 0, 0],
    ["missing", undefined, null],
    ["null", null, null],
    ["a text", "2", null],
    ["negative", -1, null],
  ])("positions: %s", (_, positions, want) => {
    expect(v.parse(BookSummary, { positions }).positions).toBe(want);
  });
});
