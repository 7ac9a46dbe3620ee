import { dateRangeFor } from "./signalRange";

const at = (isoUtc: string) => Date.parse(isoUtc) / 1000;

describe("dateRangeFor at 10:00 UTC+8 on 2026-10-15", () => {
  const now = at("2026-10-15T02:00:00Z");
  it.each([
    ["今天 starts at 20:00 the evening before", "1", [at("2026-10-14T12:00:00Z"), undefined]],
    ["近 3 天", "3", [at("2026-10-12T12:00:00Z"), undefined]],
    ["近 7 天", "7", [at("2026-10-08T12:00:00Z"), undefined]],
    ["全部时间 has no range", "0", [undefined, undefined]],
    ["an unreadable preset has no range", "x", [undefined, undefined]],
  ])("%s", (_name, preset, want) => {
    expect(dateRangeFor(preset, "", "", now)).toEqual(want);
  });
});

it.each([
  // 21:00 UTC+8 on 10-15: still the same signal day; 00:30 UTC+8 on 10-16: the next one.
  ["2026-10-15T13:00:00Z", at("2026-10-14T12:00:00Z")],
  ["2026-10-15T16:30:00Z", at("2026-10-15T12:00:00Z")],
])("the day boundary moves at UTC+8 midnight (%s)", (now, since) => {
  expect(dateRangeFor("1", "", "", at(now))[0]).toBe(since);
});

it.each([
  ["neither day", "", "", [undefined, undefined]],
  ["only an end day", "", "2026-10-15", [undefined, at("2026-10-15T15:59:59Z")]],
  [
    "both days",
    "2026-10-01",
    "2026-10-15",
    [at("2026-09-30T16:00:00Z"), at("2026-10-15T15:59:59Z")],
  ],
])("custom with %s", (_name, start, end, want) => {
  expect(dateRangeFor("custom", start, end, 0)).toEqual(want);
});
