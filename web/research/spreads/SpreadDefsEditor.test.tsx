import { act, fireEvent, render, screen, within } from "@testing-library/react";

import type { Outcome } from "../../foundation/connection";
import { decode } from "../../foundation/decode";
import { SpreadBoard, type MacroBoard, type SpreadDef } from "../../foundation/replies";
import { asset } from "../market/macroFixture";
import { MarketStructure } from "../market/MarketStructure";
import type { CatalogEntry } from "./spreadDefs";
import { SpreadDefsEditor } from "./SpreadDefsEditor";

const api = vi.hoisted(() => ({
  macro: vi.fn(),
  sectors: vi.fn(),
  spreads: vi.fn(),
  macroBars: vi.fn(),
  ashareSectors: vi.fn(),
  saveSpreadDefs: vi.fn(),
  resetSpreadDefs: vi.fn(),
}));
vi.mock("../../foundation/api", () => ({ api }));

// jsdom measures nothing; the charts stay undrawn, which these tests do not look at.
globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const macro: MacroBoard = {
  assets: [asset("XAU", "贵金属", { name: "黄金" }), asset("COPPER", "工业金属", { name: "铜" })],
  missing: [{ key: "SC", name: "原油", group: "能源", error: "超时" }],
  asof: "2026-12-16",
};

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

const board = (defs: SpreadDef[], over: Partial<SpreadBoard> = {}): SpreadBoard => ({
  pairs: [],
  skipped: [],
  defs,
  source: "user",
  ok: true,
  ...over,
});

beforeEach(() => {
  vi.clearAllMocks();
  api.macro.mockResolvedValue(macro);
  api.sectors.mockResolvedValue({ sectors: [] });
  api.spreads.mockResolvedValue(board([def("gold_copper", { name: "金铜比" })]));
  api.macroBars.mockResolvedValue(null);
  api.ashareSectors.mockResolvedValue(null);
});

async function openEditor() {
  render(<MarketStructure />);
  await act(async () => {});
  fireEvent.click(screen.getByRole("tab", { name: "价差" }));
  fireEvent.click(screen.getByTestId("market.spreadConfig"));
  return screen.getByTestId("spreadEditor");
}

const rows = () => screen.queryAllByTestId("spreadEditor.row");
const nameField = (row: HTMLElement) => within(row).getByLabelText("名字") as HTMLInputElement;
/** What the engine client hands back for a reply, or for no answer at all. */
const sent = (reply: unknown): Outcome<unknown> =>
  reply == null
    ? { ok: false, failure: { kind: "down", message: "Failed to fetch", status: null } }
    : { ok: true, data: reply };

const lastSent = (): SpreadDef[] => api.saveSpreadDefs.mock.lastCall![0];

/** A board as the engine client reads the engine's reply. */
const engineBoard = (defs: unknown[]) => {
  const read = decode(SpreadBoard, { pairs: [], skipped: [], defs, source: "user" });
  if (!read.ok) throw new Error("the board does not decode");
  return read.value;
};

describe("spread definitions editor", () => {
  it("adds a pair by saving the whole list and shows the engine's new list", async () => {
    api.saveSpreadDefs.mockImplementation(async (list: SpreadDef[]) => sent(board(list)));
    await openEditor();
    await act(async () => fireEvent.click(screen.getByTestId("spreadEditor.add")));
    expect(lastSent()).toEqual([
      def("gold_copper", { name: "金铜比" }),
      def("xau_copper", { name: "黄金 / 铜" }),
    ]);
    expect(rows()).toHaveLength(2);
    expect(screen.getByTestId("spreadEditor.status").textContent).toContain("共 2 对");
  });

  it("renames on leaving the field, and sends nothing for an emptied one", async () => {
    api.saveSpreadDefs.mockImplementation(async (list: SpreadDef[]) => sent(board(list)));
    await openEditor();
    const field = nameField(rows()[0]!);
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.blur(field);
    expect(api.saveSpreadDefs).not.toHaveBeenCalled();
    expect(field.value).toBe("金铜比");

    fireEvent.change(field, { target: { value: "  金铜  " } });
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    await act(async () => fireEvent.blur(field));
    expect(lastSent()[0]!.name).toBe("金铜");
  });

  it.each<[string, () => unknown, string]>([
    [
      "listed refusals",
      () => ({ ok: false, errors: ["A 端不认识", "名字太长"] }),
      "A 端不认识；名字太长",
    ],
    ["one refusal", () => ({ ok: false, error: "格式不对" }), "格式不对"],
    ["an unreachable engine", () => null, "保存失败：连不上引擎"],
  ])("shows %s and puts the stored list back", async (_name, reply, text) => {
    api.saveSpreadDefs.mockImplementation(async () => {
      const r = reply();
      // The engine client fills the lists a reply lacks, but not the stored definitions.
      return sent(r && { pairs: [], skipped: [], ...r });
    });
    await openEditor();
    const row = rows()[0]!;
    fireEvent.change(nameField(row), { target: { value: "新名字" } });
    await act(async () => fireEvent.blur(nameField(row)));
    await act(async () =>
      fireEvent.change(within(rows()[0]!).getByLabelText("类型"), { target: { value: "spread" } }),
    );
    expect(lastSent()[0]!.kind).toBe("spread");
    expect(screen.getByTestId("spreadEditor.error").textContent).toBe(text);
    const after = rows();
    expect(after).toHaveLength(1);
    expect(nameField(after[0]!).value).toBe("金铜比");
    expect((within(after[0]!).getByLabelText("类型") as HTMLSelectElement).value).toBe("ratio");
  });

  it("shows a stored list that came back with a warning", async () => {
    api.spreads.mockResolvedValue(board([def("a"), def("b")]));
    api.saveSpreadDefs.mockImplementation(async (list: SpreadDef[]) =>
      sent(board(list, { ok: false, error: "铜缺数据，先跳过" })),
    );
    await openEditor();
    await act(async () =>
      fireEvent.click(within(rows()[0]!).getByRole("button", { name: /删掉/ })),
    );
    expect(lastSent()).toEqual([def("b")]);
    expect(rows()).toHaveLength(1);
    expect(screen.getByTestId("spreadEditor.error").textContent).toBe("铜缺数据，先跳过");
  });

  it("will not build a list from nothing when the board never came, but can restore", async () => {
    api.spreads.mockResolvedValue(null);
    api.resetSpreadDefs.mockResolvedValue(sent(board([def("builtin")], { source: "builtin" })));
    await openEditor();
    const add = screen.getByTestId("spreadEditor.add") as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /^恢复默认/ })));
    expect(api.saveSpreadDefs).not.toHaveBeenCalled();
    expect(rows()).toHaveLength(1);
    expect((screen.getByTestId("spreadEditor.add") as HTMLButtonElement).disabled).toBe(false);
  });

  it("keeps a save taken without a board when a refresh begun before it answers after it", async () => {
    api.saveSpreadDefs.mockResolvedValue({ ok: true, data: null });
    render(<MarketStructure />);
    await act(async () => {});
    // The refresh reads the board of before the save, and the board cannot be read after it.
    let answer!: (b: SpreadBoard) => void;
    api.spreads
      .mockImplementationOnce(() => new Promise((done) => (answer = done)))
      .mockResolvedValueOnce(null);
    fireEvent.click(screen.getByRole("button", { name: "刷新" }));
    fireEvent.click(screen.getByRole("tab", { name: "价差" }));
    fireEvent.click(screen.getByTestId("market.spreadConfig"));
    await act(async () => fireEvent.click(screen.getByTestId("spreadEditor.add")));
    await act(async () => answer(board([def("gold_copper", { name: "金铜比" })])));
    expect(rows()).toHaveLength(2);
    await act(async () =>
      fireEvent.click(within(rows()[0]!).getByRole("button", { name: /删掉/ })),
    );
    expect(lastSent()).toEqual([def("xau_copper", { name: "黄金 / 铜" })]);
  });

  it("disables adding a pair whose ends are the same asset", async () => {
    await openEditor();
    fireEvent.change(screen.getByLabelText("新一对的 B 端"), { target: { value: "XAU" } });
    const add = screen.getByTestId("spreadEditor.add") as HTMLButtonElement;
    expect([add.disabled, add.title]).toEqual([true, "两端不能是同一个资产"]);
  });
});

describe("a save when the engine sent fields the editor cannot read", () => {
  // The editor reads these as "", "", "spread", 1 and "": none of it may go back in their place.
  const odd = { id: "odd", name: null, a: 5, b: "COPPER", kind: "diff", scale_a: "2", note: 7 };
  const gold = {
    id: "gold_copper",
    name: "金铜比",
    a: "XAU",
    b: 3,
    kind: "log",
    scale_a: null,
    note: null,
    tags: ["x"],
  };
  const goldRow = () => rows()[1]!;
  const rename = (row: HTMLElement, name: string) => {
    fireEvent.change(nameField(row), { target: { value: name } });
    fireEvent.blur(nameField(row));
  };
  const pick = (row: HTMLElement, label: string, value: string) =>
    fireEvent.change(within(row).getByLabelText(label), { target: { value } });

  it.each<[string, () => void, unknown[]]>([
    ["renaming", () => rename(goldRow(), "金铜"), [odd, { ...gold, name: "金铜" }]],
    ["a new kind", () => pick(goldRow(), "类型", "ratio"), [odd, { ...gold, kind: "ratio" }]],
    ["a new B end", () => pick(goldRow(), "B 端", "XAU"), [odd, { ...gold, b: "XAU" }]],
    [
      "deleting",
      () => fireEvent.click(within(goldRow()).getByRole("button", { name: /删掉/ })),
      [odd],
    ],
    [
      "adding",
      () => fireEvent.click(screen.getByTestId("spreadEditor.add")),
      [odd, gold, def("xau_copper", { name: "黄金 / 铜" })],
    ],
  ])("sends the rest as the engine sent it after %s", async (_name, edit, list) => {
    api.spreads.mockResolvedValue(engineBoard([odd, gold]));
    api.saveSpreadDefs.mockResolvedValue(sent(null));
    await openEditor();
    expect([nameField(rows()[0]!).value, nameField(goldRow()).value]).toEqual(["", "金铜比"]);
    await act(async () => edit());
    expect(lastSent()).toEqual(list);
  });

  it("still sends them as sent after a save the engine took without a reply body", async () => {
    api.spreads.mockResolvedValue(engineBoard([odd, gold]));
    api.saveSpreadDefs.mockResolvedValue({ ok: true, data: null });
    await openEditor();
    // Nor can the board be read after it: the list sent is the one stored.
    api.spreads.mockResolvedValue(null);
    await act(async () => rename(goldRow(), "金铜"));
    await act(async () => pick(goldRow(), "类型", "ratio"));
    expect(api.saveSpreadDefs.mock.calls.map(([list]) => list)).toEqual([
      [odd, { ...gold, name: "金铜" }],
      [odd, { ...gold, name: "金铜", kind: "ratio" }],
    ]);
    expect(screen.queryByTestId("spreadEditor.error")).toBeNull();
  });
});

describe("a save when the engine sent definitions the editor cannot read", () => {
  // An id that names nothing (a fraction), and entries that are no record: the editor cannot draw
  // them, but they are the engine's and stay where it had them.
  const numbered = { id: 7.5, name: "七", a: "XAU", b: "COPPER", kind: "ratio" };
  const stored = [numbered, def("a"), "坏的", def("b"), null];
  const row = (id: string) => rows().find((r) => nameField(r).value === id)!;

  it.each<[string, () => void, unknown[]]>([
    [
      "renaming",
      () => {
        const field = nameField(row("a"));
        fireEvent.change(field, { target: { value: "甲" } });
        fireEvent.blur(field);
      },
      [numbered, def("a", { name: "甲" }), "坏的", def("b"), null],
    ],
    [
      "deleting",
      () => fireEvent.click(within(row("b")).getByRole("button", { name: /删掉/ })),
      [numbered, def("a"), "坏的", null],
    ],
    [
      "adding",
      () => fireEvent.click(screen.getByTestId("spreadEditor.add")),
      [...stored, def("xau_copper", { name: "黄金 / 铜" })],
    ],
  ])("keeps them in their places after %s", async (_name, edit, list) => {
    api.spreads.mockResolvedValue(engineBoard(stored));
    api.saveSpreadDefs.mockResolvedValue(sent(null));
    await openEditor();
    expect(rows().map((r) => nameField(r).value)).toEqual(["a", "b"]);
    expect(screen.getByTestId("spreadEditor.status").textContent).toContain("共 2 对");
    await act(async () => edit());
    expect(lastSent()).toEqual(list);
  });

  it("keeps them after a save the engine took without a reply body", async () => {
    api.spreads.mockResolvedValue(engineBoard(stored));
    api.saveSpreadDefs.mockResolvedValue({ ok: true, data: null });
    await openEditor();
    api.spreads.mockResolvedValue(null);
    await act(async () => fireEvent.click(within(row("b")).getByRole("button", { name: /删掉/ })));
    await act(async () => fireEvent.click(within(row("a")).getByRole("button", { name: /删掉/ })));
    expect(api.saveSpreadDefs.mock.calls.map(([list]) => list)).toEqual([
      [numbered, def("a"), "坏的", null],
      [numbered, "坏的", null],
    ]);
    expect(rows()).toHaveLength(0);
  });
});

describe("a save when the engine sent two definitions with one id", () => {
  // The second also carries a field the editor does not know: untouched, it goes back as sent.
  const first = def("gs", { name: "甲" });
  const second = { ...def("gs", { name: "乙", b: "SC" }), tags: ["x"] };
  const row = (i: number) => rows()[i]!;

  it.each<[string, () => void, unknown[]]>([
    [
      "renaming the first",
      () => {
        fireEvent.change(nameField(row(0)), { target: { value: "丙" } });
        fireEvent.blur(nameField(row(0)));
      },
      [{ ...first, name: "丙" }, second],
    ],
    [
      "a new kind for the second",
      () =>
        fireEvent.change(within(row(1)).getByLabelText("类型"), { target: { value: "spread" } }),
      [first, { ...second, kind: "spread" }],
    ],
    [
      "deleting the first",
      () => fireEvent.click(within(row(0)).getByRole("button", { name: /删掉/ })),
      [second],
    ],
    [
      "deleting the second",
      () => fireEvent.click(within(row(1)).getByRole("button", { name: /删掉/ })),
      [first],
    ],
  ])("edits only the one entry after %s", async (_name, edit, list) => {
    api.spreads.mockResolvedValue(engineBoard([first, second]));
    api.saveSpreadDefs.mockResolvedValue(sent(null));
    await openEditor();
    expect(rows().map((r) => nameField(r).value)).toEqual(["甲", "乙"]);
    await act(async () => edit());
    expect(lastSent()).toEqual(list);
  });

  it("shows each entry's own edit while the save is on the wire", async () => {
    api.spreads.mockResolvedValue(engineBoard([first, second]));
    api.saveSpreadDefs.mockReturnValue(new Promise(() => {}));
    await openEditor();
    await act(async () => fireEvent.click(within(row(0)).getByRole("button", { name: /删掉/ })));
    expect(rows().map((r) => nameField(r).value)).toEqual(["乙"]);
  });
});

describe("the editor's lists when the engine repeats a key", () => {
  type Rows = [key: string, name: string][];
  /** What one entry shows. */
  type Label = (row: Rows[number]) => string;
  const editor = (defs: SpreadDef[], catalog: CatalogEntry[]) => (
    <SpreadDefsEditor
      defs={defs}
      source="user"
      catalog={catalog}
      saving={false}
      error=""
      onEdit={() => {}}
      onRestore={() => {}}
    />
  );
  const catalog = (rows: Rows) => rows.map(([key, name]) => ({ key, name, group: "贵金属" }));
  const defs = (rows: Rows) => rows.map(([id, name]) => def(id, { name }));

  // Each reply repeats a key (the stored list also holds an id that reads like a repeat's number);
  // the next orders them anew.
  it.each<[string, (rows: Rows) => ReturnType<typeof editor>, () => unknown[], Label, Rows, Rows]>([
    [
      "the asset choices",
      (rows) => editor([], catalog(rows)),
      () =>
        [...(screen.getByLabelText("新一对的 A 端") as HTMLSelectElement).options].map(
          (o) => o.textContent,
        ),
      ([key, name]) => `${name}（${key}）`,
      [
        ["XAU", "甲一"],
        ["XAU", "甲二"],
        ["COPPER", "甲三"],
      ],
      [
        ["COPPER", "乙一"],
        ["XAU", "乙二"],
        ["SC", "乙三"],
        ["XAU", "乙四"],
      ],
    ],
    [
      "the stored pairs",
      (rows) => editor(defs(rows), []),
      () => screen.getAllByLabelText<HTMLInputElement>("名字").map((input) => input.value),
      ([, name]) => name,
      [
        ["gs", "甲一"],
        ["gs", "甲二"],
        ["gs#1", "甲三"],
      ],
      [
        ["gs#1", "乙一"],
        ["gs", "乙二"],
        ["gs", "乙三"],
        ["cu", "乙四"],
      ],
    ],
  ])("%s: only the newest reply's entries are drawn", (_name, draw, read, label, first, next) => {
    const view = render(draw(first));
    expect(read()).toEqual(first.map(label));
    view.rerender(draw(next));
    expect(read()).toEqual(next.map(label));
  });
});
