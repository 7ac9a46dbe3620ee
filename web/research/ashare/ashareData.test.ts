import { decode } from "../../foundation/decode";
import { AshareSectorsReply, type AshareSector } from "../../foundation/replies";
import {
  formatClockHM,
  formatFundFlow,
  keptSelection,
  railEmptyText,
  railHint,
  sectorRows,
  selectedSector,
} from "./ashareData";

const sector = (code: string, name: string, chg: number, main_in?: number): AshareSector =>
  ({ code, name, chg, main_in, up: 1, down: 1, price: 1000, ts: 0 }) as AshareSector;

const reply = (sectors: AshareSector[]): AshareSectorsReply => ({
  ok: true,
  total: sectors.length,
  as_of: 0,
  sectors,
});

describe("A-share formats", () => {
  it.each<[number | null | undefined, string]>([
    [123_456_789, "1.23 亿"],
    [-56_789, "-6 万"],
    [9_999, "9999"],
    [-100_000_000, "-1.00 亿"],
    // Rounding up to the next unit shows that unit.
    [99_995_000, "1.00 亿"],
    [-99_999_999, "-1.00 亿"],
    [99_994_999, "9999 万"],
    [9_999.5, "1 万"],
    [-9_999.7, "-1 万"],
    [9_999.4, "9999"],
    // A small outflow that rounds to nothing reads 0, without a sign.
    [-0.4, "0"],
    [-0.0001, "0"],
    [-0.5, "-1"],
    [null, "--"],
    [NaN, "--"],
    [9e28, "900000000000000000000.00 亿"],
    [1.5e29, "--"],
    [-1e300, "--"],
  ])("fund flow %s", (yuan, want) => expect(formatFundFlow(yuan)).toBe(want));

  it("reads clock times on the computer's clock", () => {
    // 2024-01-01 15:04 UTC is 10:04 in New York, where the tests run.
    expect(formatClockHM(1_704_121_440)).toBe("10:04");
    expect(formatClockHM(0)).toBe("--:--");
    expect(formatClockHM(undefined)).toBe("--:--");
  });
});

describe("sector list", () => {
  const board = reply([
    sector("BK0475", "银行", 0.5, 3e8),
    sector("BK0477", "酿酒行业", 2.1),
    sector("BK1036", "半导体", -1.3, -2e8),
  ]);

  it.each<[string, string, "chg" | "main_in", string[]]>([
    ["by change", "", "chg", ["BK0477", "BK0475", "BK1036"]],
    ["by fund flow, missing last", "", "main_in", ["BK0475", "BK1036", "BK0477"]],
    ["lower-case code", " bk10 ", "chg", ["BK1036"]],
    ["name fragment", "酿酒", "chg", ["BK0477"]],
    ["no match", "煤炭", "chg", []],
  ])("%s", (_name, search, sort, want) =>
    expect(sectorRows(board, search, sort).map((s) => s.code)).toEqual(want),
  );

  it("keeps a selection the reply still has, else takes its first sector", () => {
    expect(keptSelection(board, "BK1036")).toBe("BK1036");
    expect(keptSelection(board, "BK9999")).toBe("BK0475");
    expect(keptSelection(board, "")).toBe("BK0475");
    expect(keptSelection(null, "BK1036")).toBe("");
  });

  it("finds the selected sector even when the search hides it", () => {
    expect(sectorRows(board, "酿酒", "chg").some((s) => s.code === "BK1036")).toBe(false);
    expect(selectedSector(board, "BK1036")?.name).toBe("半导体");
  });

  it.each<[string, AshareSectorsReply | null, string]>([
    ["no reply yet", null, "…"],
    ["a refusal", { ok: false, total: 0, as_of: 0 }, "取不到"],
    ["a list", { ok: true, total: 86, as_of: 1_704_121_440 }, "86 个 · 10:04"],
  ])("hint with %s", (_name, r, want) => expect(railHint(r)).toBe(want));

  it.each<[string, unknown]>([
    ["left out", undefined],
    ["null", null],
    ["a text", "86"],
  ])("counts the list itself when the engine's total is %s", (_name, total) => {
    const sectors = [sector("BK1", "银行", 1), sector("BK2", "煤炭", 2)];
    const read = decode(AshareSectorsReply, { ok: true, total, as_of: 1_704_121_440, sectors });
    expect(read.ok && railHint(read.value)).toBe("2 个 · 10:04");
  });

  it.each<[AshareSectorsReply | null, string, string]>([
    [{ ok: false, total: 0, as_of: 0, error: "东财限流" }, "", "东财限流"],
    [board, "煤炭", "没有匹配的板块"],
    [null, "", "取不到板块数据"],
  ])("empty text %#", (r, search, want) => expect(railEmptyText(r, search)).toBe(want));
});
