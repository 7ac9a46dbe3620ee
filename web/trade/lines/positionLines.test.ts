import type { Position } from "../../foundation/records";
import {
  buildPositionLines,
  drawableLine,
  drawnLines,
  lineLook,
  nearestLine,
  roundToTick,
} from "./positionLines";

const option = (over: Partial<Position>): Position => ({
  symbol: "OPT1",
  name: "",
  direction: "long",
  qty: 3,
  avg_price: 10,
  last_price: 12,
  unrealized_pnl: null,
  unrealized_pct: null,
  instrument: "option",
  underlying: "CN.SHFE.au2610",
  ...over,
});

it("builds entry, stop and target lines for options on the shown symbol only", () => {
  const positions = [
    option({
      entry_underlying: 580,
      stop: 570,
      targets: [
        { price: 590, ratio: 0.5, armed: true },
        { price: 600, ratio: 1, armed: false },
      ],
    }),
    option({ symbol: "OPT2", underlying: "CN.SHFE.ag2612", stop: 1 }),
    option({ symbol: "FUT", instrument: "futures", stop: 1 }),
    option({ symbol: "OLD", entry_underlying: 0, stop: null }),
  ];
  expect(buildPositionLines(positions, "CN.SHFE.au2610")).toEqual([
    { id: "OPT1", kind: "entry", price: 580, label: "成交 OPT1" },
    { id: "OPT1", kind: "stop", price: 570, label: "止损 OPT1" },
    {
      id: "OPT1#t0",
      kind: "target",
      price: 590,
      label: "止盈 平1/2 OPT1",
      armed: true,
      ratio: 0.5,
    },
    { id: "OPT1#t1", kind: "target", price: 600, label: "止盈 全平 OPT1", armed: false, ratio: 1 },
  ]);
});

it.each([
  [578.26, 0.5, 578.5],
  [578.26, undefined, 578],
  [578.26, 0, 578],
  [3.14159, 0.01, 3.14],
  [578.34, 0.2, 578.4],
])("roundToTick(%d, %s) = %d", (price, tick, want) => {
  expect(roundToTick(price, tick)).toBe(want);
});

describe("nearestLine", () => {
  const lines = buildPositionLines(
    [option({ entry_underlying: 100, stop: 102, targets: [{ price: 110, ratio: 1 }] })],
    "CN.SHFE.au2610",
  );
  const yOf = (price: number) => 1000 - price * 5; // 100 → 500, 102 → 490, 110 → 450
  it.each([
    [500, "entry"],
    [503, "entry"],
    [508, undefined],
    [495, "stop"], // 5 px from both: the later line wins
    [470, undefined],
    [455, "target"],
  ])("pointer at %i hits %s", (y, kind) => {
    expect(nearestLine(lines, yOf, y)?.kind).toBe(kind);
  });
});

it.each([
  [{ kind: "target", armed: false }, 4, "止盈 x · 待回踩"],
  [{ kind: "target", armed: true }, 0, "止盈 x"],
  [{ kind: "stop" }, 0, "止盈 x"],
  [{ kind: "entry" }, 2, "止盈 x"],
] as const)("lineLook %o", (over, style, title) => {
  const look = lineLook({ id: "x", price: 1, label: "止盈 x", ...over });
  expect(look).toMatchObject({ lineStyle: style, title });
});

it.each([
  [0, false],
  [-1, false],
  [Number.NaN, false],
  [Infinity, false],
  [1, true],
])("a line at %d is drawn: %s", (price, want) => {
  expect(drawableLine({ id: "x", kind: "stop", price, label: "" })).toBe(want);
});

it("draws lines that coincide in price and stroke once, the first one's title on top", () => {
  const positions = [
    option({ symbol: "A", stop: 570, targets: [{ price: 590, ratio: 0.5, armed: true }] }),
    option({ symbol: "B", stop: 570, targets: [{ price: 590, ratio: 1, armed: false }] }),
    option({ symbol: "C", stop: 570, targets: [{ price: 590, ratio: 1, armed: true }] }),
    option({ symbol: "D", stop: 0 }),
  ];
  const drawn = drawnLines(buildPositionLines(positions, "CN.SHFE.au2610"));
  expect(drawn.map((d) => [d.look.title, d.members.map((m) => m.id)])).toEqual([
    ["止损 A", ["A", "B", "C"]],
    ["止盈 平1/2 A", ["A#t0", "C#t0"]],
    // Waiting for a pullback draws dotted: not the same stroke.
    ["止盈 全平 B · 待回踩", ["B#t0"]],
  ]);
});
