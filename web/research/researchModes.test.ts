import type { FinancialComparison } from "../foundation/replies";
import {
  chipTitle,
  comparisonLink,
  questionLink,
  reportHint,
  splitCompanyTerms,
} from "./researchModes";

describe("splitCompanyTerms", () => {
  const three = ["恒力石化", "荣盛石化", "卫星化学"];
  it.each<[string, string, string[]]>([
    ["blanks", "恒力石化 荣盛石化 卫星化学", three],
    ["full-width commas", "恒力石化，荣盛石化，卫星化学", three],
    ["enumeration commas with blanks", "恒力石化 、 荣盛石化、卫星化学", three],
    ["ASCII semicolons", "恒力石化;荣盛石化;卫星化学", three],
    ["full-width semicolons and new lines", "恒力石化；\n荣盛石化\n\n卫星化学", three],
    ["a code is one more term", "恒力石化,荣盛石化 卫星化学 600519", [...three, "600519"]],
    ["separators only", " ，、;； ", []],
    ["seven names keep six", "a b c d e f g", ["a", "b", "c", "d", "e", "f"]],
  ])("splits %s", (_name, text, want) => expect(splitCompanyTerms(text)).toEqual(want));
});

describe("links to the AI page", () => {
  it("sends a trimmed quick question at once", () => {
    expect(questionLink("  原油 & 燃油?  ", "quick")).toBe(
      "/ai?q=%E5%8E%9F%E6%B2%B9%20%26%20%E7%87%83%E6%B2%B9%3F&auto=1&research=quick",
    );
  });

  it("hands the comparison over as a deep cross-domain question", () => {
    const data = {
      companies: [{ name: "甲" }, { name: "乙" }],
      periods: ["2026Q3", "2026Q2"],
    } as FinancialComparison;
    const link = comparisonLink(data);
    const query = new URLSearchParams(link.slice(link.indexOf("?") + 1));
    expect(query.get("q")).toBe(
      "帮我解读这份财报对比：甲、乙，最新一期 2026Q3。重点说异常项和趋势拐点，不要复述数字。",
    );
    expect([query.get("scope"), query.get("auto"), query.get("research")]).toEqual([
      "cross",
      "1",
      "deep",
    ]);
  });
});

describe("lookup chips", () => {
  const known = { query: "茅台", ok: true, name: "贵州茅台", code: "600519", market: "SH" };
  const unknown = { query: "某某", ok: false, name: "", code: "" };

  it.each([
    ["all recognised", [known], "东财财报 · A股/港股/美股 · 公司名或代码都行", false],
    [
      "some unknown",
      [known, unknown, { ...unknown, query: "乙" }],
      "「某某、乙」认不出，换全称或代码",
      true,
    ],
  ])("hint when %s", (_name, items, text, warn) =>
    expect(reportHint(items)).toEqual({ text, warn }),
  );

  it.each([
    ["a note wins", { ...known, note: "取最新简称" }, "取最新简称"],
    ["name, market and code", known, "贵州茅台 SH600519"],
    ["without market", { ...known, market: undefined }, "贵州茅台 600519"],
    ["no code", unknown, ""],
  ])("tooltip: %s", (_name, item, want) => expect(chipTitle(item)).toBe(want));
});
