import { act, renderHook } from "@testing-library/react";

import { decode, listOf } from "../../foundation/decode";
import { SpreadDef, type SpreadBoard } from "../../foundation/replies";
import { applyEdits, SpreadSaveQueue, storedDefs, type SentSpreadDef } from "./spreadSaves";
import { useSpreadSaves } from "./useSpreadSaves";

const def = (id: string, over: Partial<SpreadDef> = {}): SpreadDef => ({
  id,
  name: id,
  a: "XAU",
  b: "COPPER",
  kind: "ratio",
  scale_a: 1,
  note: "",
  ...over,
});

const board = (defs: SpreadDef[] | undefined, over: Partial<SpreadBoard> = {}): SpreadBoard => ({
  pairs: [],
  skipped: [],
  defs,
  ...over,
});

/** An engine that answers only when told, and stores what it was sent like the real one. */
function slowEngine(initial: SpreadDef[]) {
  const calls: {
    list: readonly SentSpreadDef[] | null;
    answer: (b: SpreadBoard | null) => void;
  }[] = [];
  let stored = initial;
  // The lists these tests send hold definitions only.
  const pending = (list: readonly unknown[] | null) =>
    new Promise<SpreadBoard | null>((done) =>
      calls.push({ list: list as readonly SentSpreadDef[] | null, answer: done }),
    );
  return {
    calls,
    stored: () => stored,
    store: { save: pending, restore: () => pending(null) },
    /** Answers the oldest open call as an engine that stores every list it gets. */
    async accept() {
      const call = calls.find((c) => c.answer !== undefined)!;
      calls.splice(calls.indexOf(call), 1);
      const read = decode(listOf(SpreadDef), call.list);
      stored = read.ok ? read.value : [def("builtin")];
      call.answer(board(stored));
      await Promise.resolve();
    },
    async answer(reply: SpreadBoard | null) {
      calls.shift()!.answer(reply);
      await Promise.resolve();
    },
  };
}

function queueOn(engine: ReturnType<typeof slowEngine>) {
  const boards: SpreadBoard[] = [];
  const queue = new SpreadSaveQueue(
    engine.store,
    (b) => boards.push(b),
    () => {},
  );
  queue.setConfirmed(engine.stored());
  return { queue, boards };
}

describe("spread save queue", () => {
  it("sends one save at a time, each built from the engine's latest list", async () => {
    const engine = slowEngine([def("gold_copper")]);
    const { queue } = queueOn(engine);
    queue.edit({ op: "add", def: def("xau_copper") });
    queue.edit({ op: "add", def: def("xau_copper_2") });
    queue.edit({ op: "remove", key: "gold_copper" });
    expect(engine.calls).toHaveLength(1);
    expect(queue.saving).toBe(true);
    expect(queue.list()!.map((d) => d.id)).toEqual(["xau_copper", "xau_copper_2"]);

    await engine.accept();
    expect(engine.calls.map((c) => c.list!.map((d) => d.id))).toEqual([
      ["xau_copper", "xau_copper_2"],
    ]);
    await engine.accept();
    expect(engine.stored().map((d) => d.id)).toEqual(["xau_copper", "xau_copper_2"]);
    expect(queue.saving).toBe(false);
  });

  it("drops the edits of a refused save, keeps the later ones and says why", async () => {
    const engine = slowEngine([def("a"), def("b")]);
    const { queue, boards } = queueOn(engine);
    queue.edit({ op: "change", key: "a", change: { name: "改名" } });
    queue.edit({ op: "remove", key: "b" });
    await engine.answer(board(undefined, { ok: false, errors: ["名字太长"] }));
    expect(boards).toHaveLength(0);
    expect(queue.error).toBe("名字太长");
    expect(engine.calls[0]!.list).toEqual([def("a")]);
    expect(queue.list()).toEqual([def("a")]);
  });

  it("restores after the save on the wire and forgets the edits not yet sent", async () => {
    const engine = slowEngine([def("a")]);
    const { queue } = queueOn(engine);
    queue.edit({ op: "remove", key: "a" });
    queue.edit({ op: "add", def: def("c") });
    queue.restore();
    await engine.accept();
    expect(engine.calls.map((c) => c.list)).toEqual([null]);
    await engine.accept();
    expect(queue.list()).toEqual([def("builtin")]);
  });

  it("edits nothing before the engine's list has come", () => {
    const engine = slowEngine([]);
    const { queue } = queueOn(engine);
    queue.setConfirmed(storedDefs(board(undefined, { pairs: [] })));
    queue.edit({ op: "add", def: def("x") });
    expect([engine.calls.length, queue.list()]).toEqual([0, null]);
  });

  it("gives an added pair the next free id when the list took its id meanwhile", () => {
    expect(applyEdits([def("xau_copper")], [{ op: "add", def: def("xau_copper") }])).toEqual([
      def("xau_copper"),
      def("xau_copper_2", { name: "xau_copper" }),
    ]);
  });
});

describe("a save or restore the engine takes without a board", () => {
  afterEach(() => vi.unstubAllGlobals());

  /** An engine that answers writes with the body `taken` (204 when null) and reads with `read`. */
  function mount(read: SpreadBoard | null, taken: string | null = null) {
    vi.stubGlobal(
      "fetch",
      vi.fn(async (_: string, init: RequestInit = {}) =>
        init.method && init.method !== "GET"
          ? new Response(taken, { status: taken === null ? 204 : 200 })
          : new Response(JSON.stringify(read ?? { error: "boom" }), { status: read ? 200 : 500 }),
      ),
    );
    const boards: SpreadBoard[] = [];
    const loaded = board([def("a")]);
    const hook = renderHook(() => useSpreadSaves(loaded, (b) => boards.push(b)));
    const settle = () =>
      act(async () => {
        for (let i = 0; i < 5; i++) await new Promise((done) => setTimeout(done, 0));
      });
    return { hook, boards, settle };
  }

  it.each([
    ["the board read after it", board([def("a"), def("b")]), null, ["a", "b"], 1],
    ["nothing read after it", null, null, ["a", "b"], 0],
    ["nothing read after an ok", null, '{"ok":true}', ["a", "b"], 0],
    ["the board read after an ok", board([def("a"), def("b")]), '{"ok":true}', ["a", "b"], 1],
    ["nothing read after a plain-text OK", null, "OK", ["a", "b"], 0],
    ["the board read after a bare true", board([def("a"), def("b")]), "true", ["a", "b"], 1],
  ])("counts a save as stored, showing %s", async (_, read, taken, ids, shown) => {
    const { hook, boards, settle } = mount(read, taken);
    act(() => hook.result.current.edit({ op: "add", def: def("b") }));
    await settle();
    const { defs, error, saving } = hook.result.current;
    expect([defs?.map((d) => d.id), error, saving, boards.length]).toEqual([ids, "", false, shown]);
  });

  it.each([
    ["no reply body", null],
    ["an ok", '{"ok":true}'],
    ["a plain-text OK", "OK"],
  ])(
    "counts a restore taken with %s as done and shows the board read after it",
    async (_, taken) => {
      const { hook, boards, settle } = mount(board([def("builtin")]), taken);
      act(() => hook.result.current.restore());
      await settle();
      expect([hook.result.current.error, boards.map((b) => storedDefs(b))]).toEqual([
        "",
        [[def("builtin")]],
      ]);
    },
  );

  it("edits nothing on the list a restore replaced when the board cannot be read after it", async () => {
    const { hook, boards, settle } = mount(null);
    act(() => hook.result.current.restore());
    await settle();
    expect([hook.result.current.error, hook.result.current.defs, boards]).toEqual(["", null, []]);
    const writes = () => vi.mocked(fetch).mock.calls.filter(([, init]) => init?.method === "PUT");
    act(() => hook.result.current.edit({ op: "add", def: def("b") }));
    await settle();
    expect(writes()).toEqual([]);
  });
});
