import { decode } from "../../foundation/decode";
import { SectorBoard, type CommoditySector } from "../../foundation/replies";
import { overlayScale } from "../market/overlayScale";
import { legendMembers, memberLineColor, rankByChange, readSector } from "./momentum";

describe("member line colours", () => {
  it.each<[number, number, string]>([
    [0, 10, "hsl(8, 62%, 62%)"],
    [2, 10, "hsl(39, 62%, 62%)"],
    [3, 10, "#3A4252"],
    [6, 10, "#3A4252"],
    [7, 10, "hsl(117, 62%, 62%)"],
    [9, 10, "hsl(148, 62%, 62%)"],
    [0, 1, "hsl(78, 62%, 62%)"],
    [1, 4, "hsl(55, 62%, 62%)"],
    [2, 4, "hsl(101, 62%, 62%)"],
  ])("member %i of %i", (i, n, want) => expect(memberLineColor(i, n)).toBe(want));
});

it("ranks by 20-day change whatever the board order, missing as 0", () => {
  const ranked = rankByChange([
    { id: "a", chg20: -1 },
    { id: "b", chg20: null },
    { id: "c", chg20: 4 },
  ]);
  expect(ranked.map((s) => s.id)).toEqual(["c", "b", "a"]);
});

it("lists the first three and last two members once in the legend", () => {
  expect(legendMembers([..."abcdefg"]).map((m) => m.index)).toEqual([0, 1, 2, 5, 6]);
  expect(legendMembers([..."abc"]).map((m) => m.index)).toEqual([0, 1, 2]);
});

it("reads a sector whose figures are missing or malformed", () => {
  const sector = readSector({
    id: "x",
    name: "能源",
    members: [],
    chg20: "3",
    agg: [100, "bad", 101],
  } as unknown as CommoditySector);
  expect([sector.chg20, sector.winners, sector.agg, sector.dates]).toEqual([
    null,
    0,
    // A bad point stays a gap at its own date; dropping it would shift later points left.
    [100, null, 101],
    [],
  ]);
});

it("keeps a member's bad curve point as a gap at its own date", () => {
  const member = { key: "cu", name: "铜", chg20: 2, curve: [100, null, "x", 103] };
  const read = decode(SectorBoard, { sectors: [{ id: "x", name: "有色", members: [member] }] });
  const sector = read.ok ? readSector(read.value.sectors[0]!) : null;
  expect(sector?.members[0]?.curve).toEqual([100, null, null, 103]);
});

it.each<[string, unknown, number]>([
  ["sent", 1, 1],
  ["missing", undefined, 2],
  ["malformed", "2", 2],
])("counts the members up over 20 days when the count is %s", (_name, winners, count) => {
  const member = (chg20: number | null) => ({ key: "k", name: "k", chg20, curve: [] });
  const sector = readSector({
    id: "x",
    name: "能源",
    members: [member(4), member(0.5), member(0), member(-2), member(null)],
    winners,
  } as unknown as CommoditySector);
  expect(sector.winners).toBe(count);
});

describe("overlay axis", () => {
  it("widens curves between 96 and 108 to 95.28 … 108.72", () => {
    const scale = overlayScale([96, 100, 108], 3, 500, 340, 46);
    expect(scale.axisMin).toBeCloseTo(95.28, 9);
    expect(scale.axisMax).toBeCloseTo(108.72, 9);
    expect(scale.grid.map((v) => v.toFixed(0))).toEqual(["95", "99", "102", "105", "109"]);
    expect(scale.y(scale.axisMax)).toBeCloseTo(12, 9);
    expect(scale.y(scale.axisMin)).toBeCloseTo(12 + 306, 9);
    expect(scale.x(2)).toBe(8 + 446);
  });

  it("widens a flat range by 1", () => {
    const scale = overlayScale([100, 100], 2, 500, 320, 48);
    expect([scale.axisMin, scale.axisMax]).toEqual([99, 101]);
  });
});
