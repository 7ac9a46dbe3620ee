import type { ToolCall } from "./chatTypes";
import { overviewToolCalls, summarizeToolArgs, summaryExpanded, toolNamesLine } from "./toolCalls";

const call = (over: Partial<ToolCall>): ToolCall => ({
  id: "c",
  name: "quote",
  risk: "read",
  args: {},
  status: "done",
  approved: false,
  ...over,
});

describe("summarizeToolArgs", () => {
  it.each<[Record<string, unknown>, string]>([
    [{}, ""],
    [
      { q: "一二三四五六七八九十一二三四五六七八九十", n: 5, o: { a: 1 } },
      "q=一二三四五六七八九十一二三四… · n=5",
    ],
    [{ a: null, b: "", c: [1], d: true, e: "x", f: "y" }, "d=true · e=x"],
    [{ s: "exactly14chars" }, "s=exactly14chars"],
  ])("%o → %s", (args, want) => {
    expect(summarizeToolArgs(call({ args }))).toBe(want);
  });
});

describe("overviewToolCalls", () => {
  it.each<[string, Partial<ToolCall>[], string]>([
    ["awaiting wins", [{ status: "running" }, { risk: "external", status: "pending" }], "待你确认"],
    ["running", [{ status: "running" }, { status: "pending" }], "执行中"],
    ["queued", [{ status: "pending" }, { status: "done" }], "排队中"],
    ["one failed", [{ name: "news", status: "failed" }, { status: "done" }], "news 失败"],
    ["two failed", [{ status: "failed" }, { status: "failed" }], "2 项失败"],
    ["none done", [{ status: "rejected" }, { status: "cancelled" }], "未执行"],
    ["done", [{ status: "done" }, { status: "rejected" }], "完成"],
  ])("%s", (_name, calls, label) => {
    expect(overviewToolCalls(calls.map(call)).label).toBe(label);
  });

  it("counts writes, durations and distinct names", () => {
    const calls: Partial<ToolCall>[] = [
      { name: "a", risk: "write", duration_ms: 10 },
      { name: "b", risk: "external", duration_ms: 5 },
      { name: "a" },
    ];
    const o = overviewToolCalls(calls.map(call));
    expect(o).toMatchObject({ writes: 2, totalMs: 15, names: ["a", "b"] });
  });

  it("names beyond three are counted", () => {
    expect(toolNamesLine(["a", "b", "c", "d"])).toBe("a、b、c +1");
    expect(toolNamesLine(["a", "b"])).toBe("a、b");
  });

  it.each<[string, Partial<ToolCall>[], boolean | null, boolean]>([
    [
      "awaiting stays open after a click",
      [{ status: "running" }, { risk: "external", status: "pending" }],
      false,
      true,
    ],
    ["busy opens by itself", [{ status: "running" }], null, true],
    ["finished stays closed", [{ status: "done" }], null, false],
    ["the user's choice wins otherwise", [{ status: "running" }], false, false],
  ])("%s", (_name, calls, choice, want) => {
    expect(summaryExpanded(overviewToolCalls(calls.map(call)), choice)).toBe(want);
  });
});
