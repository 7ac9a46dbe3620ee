import { forgetSamples, markFallback, markSample, samplesShown } from "./connection";
import {
  keepLastGood,
  keepLastGoodFor,
  keepLastReply,
  staleSince,
  type Held,
  type HeldFor,
} from "./lastGood";

const down = { kind: "down", message: "Failed to fetch", status: null } as const;
const fromEngine = { positions: ["real"] };
const standIn = () => markFallback({ positions: ["sample"] }, down);

describe("keepLastGood", () => {
  it.each<[string, Held<object> | null, () => object, Held<object>]>([
    ["a first answer", null, () => fromEngine, { value: fromEngine, stale: false, at: 5 }],
    [
      "a failed first read shows the stand-in, marked",
      null,
      standIn,
      { value: { positions: ["sample"] }, stale: true, at: null },
    ],
    [
      "a failed read after an answer keeps the answer",
      { value: fromEngine, stale: false, at: 2 },
      standIn,
      { value: fromEngine, stale: true, at: 2 },
    ],
    [
      "a failed read after a stand-in takes the new stand-in",
      { value: { positions: [] }, stale: true, at: null },
      standIn,
      { value: { positions: ["sample"] }, stale: true, at: null },
    ],
    [
      "an answer after a failure is fresh again",
      { value: { positions: [] }, stale: true, at: 2 },
      () => fromEngine,
      { value: fromEngine, stale: false, at: 5 },
    ],
  ])("%s", (_, held, next, want) => {
    expect(keepLastGood(held, next(), 5)).toEqual(want);
  });
});

describe("keepLastGoodFor, for reads whose query changes", () => {
  const shown: HeldFor<object> = {
    query: "days=1",
    held: { value: fromEngine, stale: false, at: 2 },
  };
  it.each<[string, string, () => object, HeldFor<object>]>([
    [
      "a failed re-read of the same query keeps its answer",
      "days=1",
      standIn,
      { query: "days=1", held: { value: fromEngine, stale: true, at: 2 } },
    ],
    [
      "a failed read of another query shows its stand-in",
      "days=7",
      standIn,
      { query: "days=7", held: { value: { positions: ["sample"] }, stale: true, at: null } },
    ],
    [
      "an answer for another query is fresh",
      "days=7",
      () => ({ positions: [] }),
      { query: "days=7", held: { value: { positions: [] }, stale: false, at: 5 } },
    ],
  ])("%s", (_, query, next, want) => {
    expect(keepLastGoodFor(shown, query, next(), 5)).toEqual(want);
  });
});

describe("keepLastReply, for reads that answer null when they fail", () => {
  const board = { assets: ["SPX"] };
  it.each<[string, Held<object | null> | null, object | null, Held<object | null>]>([
    ["a first answer", null, board, { value: board, stale: false, at: 5 }],
    ["a failed first read shows nothing", null, null, { value: null, stale: true, at: null }],
    [
      "a failed reload keeps the board",
      { value: board, stale: false, at: 2 },
      null,
      { value: board, stale: true, at: 2 },
    ],
    [
      "an answer after a failure is fresh again",
      { value: board, stale: true, at: 2 },
      { assets: [] },
      { value: { assets: [] }, stale: false, at: 5 },
    ],
  ])("%s", (_, held, next, want) => {
    expect(keepLastReply(held, next, 5)).toEqual(want);
  });
});

it.each<[string, Held<unknown> | null, number | null]>([
  ["nothing held", null, null],
  ["a fresh answer", { value: 1, stale: false, at: 2 }, null],
  ["a kept answer", { value: 1, stale: true, at: 2 }, 2],
  ["a stand-in", { value: 1, stale: true, at: null }, null],
])("staleSince of %s", (_, held, want) => {
  expect(staleSince(held)).toBe(want);
});

describe("sample data on screen", () => {
  const sampleOf = (path: string) => markSample(standIn(), path);
  const settled = () => new Promise((done) => setTimeout(done));
  beforeEach(forgetSamples);

  it.each<[string, (path: string) => void, boolean]>([
    ["a first failure shows the sample", (path) => keepLastGood(null, sampleOf(path)), true],
    [
      "a failure after an answer keeps the answer instead",
      (path) => keepLastGood({ value: fromEngine, stale: false, at: 2 }, sampleOf(path)),
      false,
    ],
    [
      "a later stand-in replaces the first one",
      (path) => {
        const shown = keepLastGood(null, sampleOf(path));
        keepLastGood(shown, markFallback({ positions: [] }, down));
      },
      false,
    ],
  ])("%s", async (name, run, want) => {
    run(`/api/${name}`);
    await settled();
    expect(samplesShown.get()).toBe(want);
  });
});
