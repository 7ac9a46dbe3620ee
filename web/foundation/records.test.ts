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

describe("counts the engine may send unreadable", () => {
  const figures = [
    ["a count", 3, 3],
    ["zero", 0, 0],
    ["missing", undefined, null],
    ["null", null, null],
    ["a text", "3", null],
    ["negative", -1, null],
  ] as const;
  // [record, what else it needs, the count fields, what a missing count reads as]
  const fields = [
    [NewsCluster, { category: "energy" }, ["unread"], null],
    [NewsSource, { source: "jin10" }, ["fetched", "fresh"], null],
    [SignalPage, { signals: [] }, ["total", "offset"], null],
    [SignalPage, { signals: [] }, ["unread"], undefined],
    [BookSummary, {}, ["positions"], null],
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
});
