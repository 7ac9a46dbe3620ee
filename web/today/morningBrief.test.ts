import type { ChatMessage, ChatState } from "../foundation/chat/chatTypes";
import type { BriefItem, MorningBrief } from "../foundation/records";
import {
  briefPromptPrefix,
  buildBriefPrompt,
  buildDailyReport,
  deriveBriefRun,
  isSameLocalDay,
} from "./morningBrief";

const brief = (items: BriefItem[], generated_at: number | null = 1_792_134_000): MorningBrief => ({
  greeting: "ignored",
  generated_at,
  items,
});

const item = (over: Partial<BriefItem>): BriefItem => ({
  domain: "trade",
  title: "数据滞后",
  detail: "2 个品种没有新行情",
  ...over,
});

/** Unix seconds of a wall-clock moment on this computer (New York in the tests). */
const local = (y: number, mo: number, d: number, h: number, mi: number, s = 0) =>
  new Date(y, mo - 1, d, h, mi, s).getTime() / 1000;

describe("buildBriefPrompt", () => {
  it("starts with the fixed instructions, 41 lines ending at the item heading", () => {
    const lines = buildBriefPrompt(brief([])).split("\n");
    expect(lines).toHaveLength(41);
    expect(lines[0]).toBe(`${briefPromptPrefix}。`);
    expect(lines[40]).toBe("晨报条目：");
  });

  it("numbers the urgent items only, with their issues and set parts", () => {
    const text = buildBriefPrompt(
      brief([
        item({ title: "一般", urgent: false }),
        item({
          urgent: true,
          issues: [
            { code: "lag", text: "螺纹滞后", lag_s: 42 },
            { code: "bare", text: "只有文字", lag_s: 0, symbol: "" },
            {
              code: "all",
              text: "全部",
              symbol: "rb",
              rule_id: "r1",
              feed: "tq",
              lag_s: 5,
              age_s: 9,
              last_error: "timeout",
            },
          ],
        }),
        item({ domain: "content", title: "新闻源", detail: "财联社失败", urgent: true }),
      ]),
    );
    expect(text.split("\n").slice(41)).toEqual([
      "1. 【交易】数据滞后 —— 2 个品种没有新行情",
      "   结构化明细：",
      "   - [lag] 螺纹滞后 | 滞后42s",
      "   - [bare] 只有文字",
      "   - [all] 全部 | 标的=rb 规则=r1 数据源=tq 滞后5s 心跳已停9s 错误=timeout",
      "2. 【内容】新闻源 —— 财联社失败",
    ]);
    expect(text.endsWith("\n")).toBe(false);
  });
});

describe("buildDailyReport", () => {
  it("is the title, the time line and a trailing line feed for an empty brief", () => {
    const r = buildDailyReport(brief([], local(2026, 10, 16, 9, 5, 7)));
    expect(r.text).toBe("# Quenby 日报 · 2026-10-16\n\n> 生成于 09:05:07 · 已汇总 0 条数据源\n");
    expect(r.filename).toBe("quenby-日报-2026-10-16.md");
  });

  it("carries no date or time when the brief does not say when it was made", () => {
    const r = buildDailyReport(brief([], null));
    expect(r.text).toBe("# Quenby 日报\n\n> 已汇总 0 条数据源\n");
    expect(r.filename).toBe("quenby-日报.md");
  });

  it("writes every item, urgent ones marked, separated by one empty line", () => {
    const r = buildDailyReport(
      brief(
        [item({ urgent: true }), item({ domain: "research", title: "研报", detail: "两篇" })],
        local(2026, 10, 16, 9, 5),
      ),
    );
    expect(r.text).toBe(
      "# Quenby 日报 · 2026-10-16\n\n> 生成于 09:05:00 · 已汇总 2 条数据源\n\n" +
        "## 【交易】数据滞后 🔴 待决策\n\n2 个品种没有新行情\n\n" +
        "## 【研究】研报\n\n两篇\n",
    );
  });

  it.each([
    // 00:30 in New York is already 12:30 the same day at UTC+8: both agree.
    ["00:30 local", local(2026, 10, 16, 0, 30), "2026-10-16", "00:30:00"],
    // 20:00 in New York is 08:00 the next day at UTC+8; the computer's date wins.
    ["20:00 local, next day at UTC+8", local(2026, 10, 16, 20, 0), "2026-10-16", "20:00:00"],
    ["23:59:59 local", local(2026, 12, 31, 23, 59, 59), "2026-12-31", "23:59:59"],
  ])("dates the report by the computer's clock: %s", (_, at, date, time) => {
    const r = buildDailyReport(brief([], at));
    expect(r.filename).toBe(`quenby-日报-${date}.md`);
    expect(r.text).toContain(`# Quenby 日报 · ${date}\n`);
    expect(r.text).toContain(`生成于 ${time} ·`);
  });
});

describe("isSameLocalDay", () => {
  const now = new Date(2026, 9, 16, 23, 30);
  it.each([
    ["earlier today", local(2026, 10, 16, 0, 0), true],
    ["late yesterday", local(2026, 10, 15, 23, 59), false],
    // Already the 17th at UTC+8, still the 16th here.
    ["the same local day that is tomorrow at UTC+8", local(2026, 10, 16, 20, 0), true],
  ])("%s", (_, at, want) => {
    expect(isSameLocalDay(at, now)).toBe(want);
  });
});

describe("deriveBriefRun", () => {
  let n = 0;
  const msg = (role: ChatMessage["role"], content: string, over: Partial<ChatMessage> = {}) =>
    ({
      id: `m${n++}`,
      role,
      content,
      refs: [],
      tool_calls: [],
      created_at: 100,
      ...over,
    }) as ChatMessage;
  const call = (id: string) =>
    ({ id, name: "t", risk: "read", args: {}, status: "done", approved: false }) as const;
  const state = (messages: ChatMessage[], activeId: string | null = null): ChatState => ({
    messages,
    activeId,
    callOwner: {},
    tokens: {},
  });

  it("is none when the newest question is the user's own", () => {
    expect(
      deriveBriefRun(
        state([
          msg("user", `${briefPromptPrefix}。…`),
          msg("assistant", "a"),
          msg("user", "螺纹怎么看"),
        ]),
      ),
    ).toBeNull();
    expect(deriveBriefRun(state([]))).toBeNull();
  });

  it("collects the answer, tool calls and first error after the brief prompt", () => {
    const run = deriveBriefRun(
      state(
        [
          msg("user", "旧问题"),
          msg("user", `${briefPromptPrefix}。\n…`, { created_at: 555 }),
          msg("assistant", "第一段", { tool_calls: [call("c1")] }),
          msg("system", "已取消", { tone: "cancelled" }),
          msg("system", "连接断开", { tone: "error" }),
          msg("system", "第二个错误", { tone: "error" }),
          msg("assistant", "结论", { tool_calls: [call("c2"), call("c3")] }),
        ],
        "m-active",
      ),
    );
    expect(run).toMatchObject({ running: true, error: "连接断开", at: 555 });
    expect(run?.answer?.content).toBe("结论");
    expect(run?.toolCalls.map((c) => c.id)).toEqual(["c1", "c2", "c3"]);
  });

  it("is running from the question until something answers it", () => {
    const question = msg("user", `${briefPromptPrefix}。\n…`);
    const runs = [
      [],
      [msg("assistant", "结论")],
      [msg("system", "连接断开", { tone: "error" })],
      [msg("system", "上一轮没有收到回答", { tone: "cancelled" })],
    ].map((after) => deriveBriefRun(state([question, ...after])));
    expect(runs.map((r) => [r?.running, r?.error])).toEqual([
      [true, null],
      [false, null],
      [false, "连接断开"],
      [false, null],
    ]);
  });
});
