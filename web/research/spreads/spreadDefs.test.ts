import { decode } from "../../foundation/decode";
import { SpreadStats, type SpreadBoard, type SpreadDef } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { canAddPair, newPair, saveOutcome, spreadStatCells, type CatalogEntry } from "./spreadDefs";

const catalog: CatalogEntry[] = [
  { key: "XAU", name: "黄金", group: "贵金属" },
  { key: "COPPER", name: "铜", group: "工业金属" },
];

const def = (id: string): SpreadDef => ({
  id,
  name: id,
  a: "XAU",
  b: "COPPER",
  kind: "ratio",
  scale_a: 1,
  note: "",
});

describe("adding a pair", () => {
  it("numbers ids that are taken", () => {
    const defs: SpreadDef[] = [];
    for (let i = 0; i < 3; i++) defs.push(newPair("", "XAU", "COPPER", "ratio", defs, catalog));
    expect(defs.map((d) => d.id)).toEqual(["xau_copper", "xau_copper_2", "xau_copper_3"]);
    expect(defs[0]).toEqual({
      id: "xau_copper",
      name: "黄金 / 铜",
      a: "XAU",
      b: "COPPER",
      kind: "ratio",
      scale_a: 1,
      note: "",
    });
  });

  it.each<[string, string, string, string, string]>([
    ["spread name", "", "XAU", "COPPER", "黄金 − 铜"],
    ["key for an end outside the catalog", "", "XAU", "SC", "黄金 − SC"],
    ["typed name trimmed", "  金铜  ", "XAU", "COPPER", "金铜"],
    [
      "typed name cut to 20",
      "一二三四五六七八九十一二三四五六七八九十一二三四五",
      "XAU",
      "COPPER",
      "一二三四五六七八九十一二三四五六七八九十",
    ],
  ])("%s", (_name, typed, a, b, want) =>
    expect(newPair(typed, a, b, "spread", [], catalog).name).toBe(want),
  );

  it.each<[string, string, boolean]>([
    ["XAU", "COPPER", true],
    ["XAU", "XAU", false],
    ["", "XAU", false],
    ["", "", false],
  ])("%s against %s", (a, b, want) => expect(canAddPair(a, b)).toBe(want));
});

describe("save replies", () => {
  const board = (over: Partial<SpreadBoard>): SpreadBoard => ({
    pairs: [],
    skipped: [],
    defs: [def("a")],
    ...over,
  });

  it.each<[string, SpreadBoard | null, "save" | "restore", boolean, string]>([
    ["unreachable save", null, "save", false, "保存失败：连不上引擎"],
    ["unreachable restore", null, "restore", false, "恢复失败：连不上引擎"],
    ["accepted", board({ ok: true }), "save", true, ""],
    [
      "stored with a warning",
      board({ ok: false, error: "有一对缺数据" }),
      "save",
      true,
      "有一对缺数据",
    ],
    [
      "refused with errors",
      board({ ok: false, defs: undefined, errors: ["a 端未知", "名字过长"], error: "x" }),
      "save",
      false,
      "a 端未知；名字过长",
    ],
    [
      "refused with an error",
      board({ ok: false, defs: undefined, error: "格式不对" }),
      "save",
      false,
      "格式不对",
    ],
    ["refused bare", board({ ok: false, defs: undefined }), "save", false, "保存失败"],
    [
      "restore refused",
      board({ ok: false, defs: undefined, errors: ["忽略"] }),
      "restore",
      false,
      "恢复失败",
    ],
    [
      "answered with its list and errors",
      board({ ok: false, errors: ["a 端未知", "名字过长"] }),
      "save",
      true,
      "a 端未知；名字过长",
    ],
    ["answered with its list and a bare not-ok", board({ ok: false }), "save", true, "保存失败"],
    [
      "restore answered with a list and a bare not-ok",
      board({ ok: false }),
      "restore",
      true,
      "恢复失败",
    ],
    ["an emptied list accepted", board({ ok: true, defs: [] }), "save", true, ""],
    [
      "an emptied list stored with a warning",
      board({ ok: false, defs: [], error: "空" }),
      "save",
      true,
      "空",
    ],
  ])("%s", (_name, reply, action, replaces, error) => {
    const outcome = saveOutcome(reply, action);
    expect(outcome.board !== null).toBe(replaces);
    expect(outcome.error).toBe(error);
  });
});

describe("spread statistics", () => {
  const stats = (over: Partial<SpreadStats>): SpreadStats => ({
    cur: 100,
    chg1: 0,
    chg20: 2,
    chg_unit: "%",
    days: 250,
    mean: 100,
    sd: 5,
    pct: 50,
    min: 90,
    max: 110,
    ...over,
  });

  it("reads a current value equal to the mean as below it", () => {
    const [mean, sigma, pct, range] = spreadStatCells(stats({}));
    expect(mean).toMatchObject({
      label: "近 250 日均值",
      value: "100.00",
      line: "当前低于均值 0.0%",
    });
    expect(sigma).toMatchObject({ value: "95.00 ~ 105.00", line: "当前在 σ 内" });
    expect(pct).toMatchObject({ value: "50%", line: "中位区", color: colors.text1 });
    expect(range).toMatchObject({ value: "90.00 ~ 110.00", line: "20 日 +2.00%" });
  });

  it.each<[number, string, string]>([
    [80, "高位区", colors.up],
    [20, "低位区", colors.down],
    [50, "中位区", colors.text1],
  ])("percentile %i is %s", (pct, line, color) =>
    expect(spreadStatCells(stats({ pct }))[2]).toMatchObject({ line, color }),
  );

  it.each<[string, Partial<SpreadStats>, string, string]>([
    ["a mean of 0", { cur: 5, mean: 0 }, "近 250 日均值", "—"],
    ["no mean", { mean: null as unknown as number }, "近 250 日均值", "—"],
    ["no window", { days: null as unknown as number }, "均值", "当前低于均值 0.0%"],
  ])("reads %s without a false figure", (_name, over, label, line) =>
    expect(spreadStatCells(stats(over))[0]).toMatchObject({ label, line }),
  );

  it.each<[string, unknown]>([
    ["left out", undefined],
    ["null", null],
    ["a text", "250"],
  ])("labels the mean without a window when the engine's window is %s", (_name, days) => {
    const read = decode(SpreadStats, { ...stats({}), days });
    expect(read.ok && spreadStatCells(read.value)[0]!.label).toBe("均值");
  });

  it("shows missing figures as dashes", () => {
    const cells = spreadStatCells(
      stats({ pct: null, sd: null, min: null } as unknown as Partial<SpreadStats>),
    );
    expect(cells.map((c) => [c.value, c.line])).toEqual([
      ["100.00", "当前低于均值 0.0%"],
      ["--", "—"],
      ["--", "—"],
      ["-- ~ 110.00", "20 日 +2.00%"],
    ]);
  });

  it.each<[string, Partial<SpreadStats>, string, string]>([
    ["a mean far below the spread", { cur: 1e300, mean: 1e-300 }, "—", "50%"],
    ["a distance of 1e21 %", { cur: 1e20, mean: 1e-2 }, "—", "50%"],
    ["a percentile of 1e21", { pct: 1e21 }, "当前低于均值 0.0%", "--"],
  ])("reads %s as no figure", (_name, over, line, percentile) => {
    const cells = spreadStatCells(stats(over));
    expect([cells[0]!.line, cells[2]!.value]).toEqual([line, percentile]);
  });

  it("marks a value outside one sigma and an amount change", () => {
    const cells = spreadStatCells(stats({ cur: 110, chg20: -35.4, chg_unit: "元" }));
    expect(cells[0]!.line).toBe("当前高于均值 10.0%");
    expect(cells[1]!.line).toBe("当前在 σ 外");
    expect(cells[3]!.line).toBe("20 日 -35 元");
  });
});
