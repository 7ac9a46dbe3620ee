import { decode } from "../../foundation/decode";
import { Position, type TradeSnapshot } from "../../foundation/records";
import type { PositionActionResult } from "../../foundation/replies";
import { createLineEdits, type LineEditReply, type LinesBody } from "./lineEdits";

const position = (over: Partial<Position> = {}): Position => ({
  symbol: "OPT1",
  code: "au2612C600",
  name: "",
  direction: "long",
  qty: 3,
  avg_price: 10,
  last_price: 12,
  unrealized_pnl: null,
  unrealized_pct: null,
  instrument: "option",
  underlying: "U",
  is_call: true,
  entry_underlying: 580,
  mark_underlying: 585,
  targets: [
    { price: 590, ratio: 0.5 },
    { price: 590, ratio: 0.25 },
    { price: 610, ratio: 1 },
  ],
  ...over,
});

function setup(positions: Position[], reply: LineEditReply = { ok: true }) {
  const sent: [string, LinesBody][] = [];
  const state = { error: "", message: "", draw: true, reloads: 0 };
  const edits = createLineEdits({
    snapshot: () => ({ positions }) as TradeSnapshot,
    shownSymbol: () => "U",
    send: async (symbol, body) => {
      sent.push([symbol, body]);
      return reply;
    },
    reload: () => {
      state.reloads++;
    },
    setError: (t) => (state.error = t),
    setMessage: (t) => (state.message = t),
    setDrawMode: (on) => (state.draw = on),
  });
  return { edits, sent, state };
}

it("moving the second of three targets sends all three with the second moved", async () => {
  const { edits, sent, state } = setup([position()]);
  await edits.onPosLineMove("OPT1#t1", "target", 600);
  expect(sent).toEqual([
    [
      "OPT1",
      {
        targets: [
          { price: 590, ratio: 0.5 },
          { price: 600, ratio: 0.25 },
          { price: 610, ratio: 1 },
        ],
      },
    ],
  ]);
  expect(state.reloads).toBe(1);
});

it("a refused move shows the engine's error and still reloads", async () => {
  const { edits, state } = setup([position()], { ok: false, error: "止损在错误一侧" });
  await edits.onPosLineMove("OPT1", "stop", 590);
  expect(state).toMatchObject({ error: "止损在错误一侧", reloads: 1 });
});

it.each([
  ["no reply", null, "设线失败"],
  ["a refusal without text", { ok: false }, "设线失败"],
])("%s falls back to the fixed text", async (_name, reply, want) => {
  const { edits, state } = setup([position()], reply);
  await edits.onPosLineMove("OPT1", "stop", 570);
  expect(state.error).toBe(want);
});

it("deleting the second target sends the other two and reports it", async () => {
  const { edits, sent, state } = setup([position()]);
  await edits.onPosLineDelete("OPT1#t1", "target");
  expect(sent[0]?.[1]).toEqual({
    targets: [
      { price: 590, ratio: 0.5 },
      { price: 610, ratio: 1 },
    ],
  });
  expect(state.message).toBe("已删掉 OPT1 的第 2 条止盈线");
});

it("an edit made while an earlier one is on its way builds on the lines that one stores", async () => {
  const answers: ((reply: PositionActionResult | null) => void)[] = [];
  const reloads: (() => void)[] = [];
  let snapshot = { positions: [position()] } as TradeSnapshot;
  const sent: LinesBody[] = [];
  const edits = createLineEdits({
    snapshot: () => snapshot,
    shownSymbol: () => "U",
    send: (_symbol, body) => {
      sent.push(body);
      return new Promise((answer) => answers.push(answer));
    },
    reload: () => new Promise<void>((done) => reloads.push(done)),
    setError: () => {},
    setMessage: () => {},
    setDrawMode: () => {},
  });
  const pairs = () =>
    sent.map((b) =>
      "targets" in b
        ? (b.targets as { price: number; ratio: number }[]).map((t) => [t.price, t.ratio])
        : b,
    );

  // Each edit is made on the chart as it was drawn, before any of them was answered.
  const done = Promise.all([
    edits.onPosLineMove("OPT1#t0", "target", 600),
    edits.onPosLineRatio("OPT1#t1", 1),
    edits.onPosLineDelete("OPT1#t1", "target"),
    edits.onPosLineRatio("OPT1#t2", 0.5),
  ]);
  // A refused edit stores nothing: the next one builds on the one before.
  const replies = [{ ok: true }, { ok: false, error: "比例不对" }, { ok: true }, { ok: true }];
  for (const [i, reply] of replies.entries()) {
    await vi.waitFor(() => expect(answers).toHaveLength(i + 1));
    answers[i]!(reply);
  }
  await done;
  expect(pairs()).toEqual([
    [
      [600, 0.5],
      [590, 0.25],
      [610, 1],
    ],
    [
      [600, 0.5],
      [590, 1],
      [610, 1],
    ],
    [
      [600, 0.5],
      [610, 1],
    ],
    [
      [600, 0.5],
      [610, 0.5],
    ],
  ]);

  // Once the account read after the last edit is shown, edits build on it again.
  snapshot = { positions: [position({ targets: [{ price: 580, ratio: 1 }] })] } as TradeSnapshot;
  reloads.forEach((done) => done());
  await Promise.resolve();
  const fifth = edits.onPosLineRatio("OPT1#t0", 0.5);
  await vi.waitFor(() => expect(answers).toHaveLength(5));
  answers[4]!({ ok: true });
  await fifth;
  expect(sent[4]).toEqual({ targets: [{ price: 580, ratio: 0.5 }] });
});

it.each<[string, (edits: ReturnType<typeof setup>["edits"]) => Promise<void>, number[]]>([
  ["moving one", (edits) => edits.onPosLineMove("OPT1#t0", "target", 595), [595, 610]],
  ["deleting one", (edits) => edits.onPosLineDelete("OPT1#t1", "target"), [590]],
  ["changing a ratio", (edits) => edits.onPosLineRatio("OPT1#t1", 1), [590, 610]],
  ["drawing one", (edits) => edits.onPosLineCreate(620), [590, 610, 620]],
])(
  "%s keeps the targets the page could not read as the engine sent them",
  async (_, edit, want) => {
    const unread = [{ price: "600", ratio: 0.5 }, null];
    const read = decode(Position, {
      ...position(),
      targets: [{ price: 590, ratio: 0.5 }, unread[0], { price: 610, ratio: 1 }, unread[1]],
    });
    if (!read.ok) throw new Error("the position does not decode");
    const { edits, sent } = setup([read.value]);
    await edit(edits);
    const targets = (sent[0]![1] as { targets: unknown[] }).targets;
    expect(targets.slice(0, -2).map((t) => (t as { price: number }).price)).toEqual(want);
    expect(targets.slice(-2)).toEqual(unread);
  },
);

it("a vanished position sends nothing", async () => {
  const { edits, sent, state } = setup([]);
  await edits.onPosLineRatio("OPT1#t0", 1 / 3);
  expect(sent).toEqual([]);
  expect(state.error).toBe("找不到这笔持仓，比例没改成 —— 刷新一下再试");
});

it("changing a ratio reports the new fraction", async () => {
  const { edits, state } = setup([position()]);
  await edits.onPosLineRatio("OPT1#t2", 1 / 3);
  expect(state.message).toBe("OPT1 第 3 条止盈线改为 平1/3");
});

describe("drawing a line", () => {
  it.each([
    ["a call below entry is a stop", true, 570, { stop: 570 }],
    ["a call at entry is a target", true, 580, "target"],
    ["a call above entry is a target", true, 590, "target"],
    ["a put above entry is a stop", false, 590, { stop: 590 }],
    ["a put below entry is a target", false, 570, "target"],
  ])("%s", async (_name, isCall, price, want) => {
    const { edits, sent } = setup([position({ is_call: isCall, targets: [] })]);
    await edits.onPosLineCreate(price);
    expect(sent[0]?.[1]).toEqual(want === "target" ? { targets: [{ price, ratio: 1 }] } : want);
  });

  it("a stop at or beyond the mark of a call says it triggers on the next close", async () => {
    const { edits, state } = setup([position({ entry_underlying: 600, mark_underlying: 585 })]);
    await edits.onPosLineCreate(590);
    expect(state.message).toBe(
      "已把止损设在 590.00（au2612C600，相对成交价 600.00） · 已在现价 585.00 外侧，下一根 1m 收盘即触发",
    );
    expect(state.draw).toBe(false);
  });

  // Without an answer, or with one that does not say ok, the line may be set all the same: the
  // account is read again.
  it.each<[string, LineEditReply, string, number]>([
    ["refused", { ok: false, error: "止损在错误一侧" }, "止损在错误一侧", 0],
    [
      "answered without ok",
      { ok: false, error: "止损在错误一侧", unsure: true },
      "止损在错误一侧",
      1,
    ],
    ["not answered", null, "设线失败", 1],
  ])("a create the engine %s keeps draw mode", async (_name, reply, error, reloads) => {
    const { edits, state } = setup([position()], reply);
    await edits.onPosLineCreate(570);
    expect(state).toMatchObject({ error, draw: true, reloads });
  });

  it("without an option position on the symbol draw mode ends", async () => {
    const { edits, state } = setup([position({ underlying: "OTHER" })]);
    await edits.onPosLineCreate(570);
    expect(state.draw).toBe(false);
    expect(state.error).toContain("这个标的上没有期权持仓");
  });

  it("without entry or mark nothing is sent and draw mode stays", async () => {
    const { edits, sent, state } = setup([
      position({ entry_underlying: null, mark_underlying: 0 }),
    ]);
    await edits.onPosLineCreate(570);
    expect(sent).toEqual([]);
    expect(state.draw).toBe(true);
  });
});
