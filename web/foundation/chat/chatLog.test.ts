import {
  buildChatHistory,
  chatLogKey,
  chatTitleFrom,
  clearLocalChatLogs,
  interruptedNote,
  listLocalChatSessions,
  loadChatSessionId,
  localChatBytes,
  readChatLogSummary,
  readChatSessionId,
  restoreChatLog,
  saveChatLog,
} from "./chatLog";
import { chatReducer } from "./chatReducer";
import type { ChatMessage, ChatState, ToolCall } from "./chatTypes";
import { emptyChatState } from "./chatTypes";

const msg = (
  role: ChatMessage["role"],
  content: string,
  over: Partial<ChatMessage> = {},
): ChatMessage => ({
  id: `${role[0]}_${content.length}_${Math.random()}`,
  role,
  content,
  refs: [],
  tool_calls: [],
  created_at: 1,
  ...over,
});

const call = (id: string, status: ToolCall["status"], over: Partial<ToolCall> = {}): ToolCall => ({
  id,
  name: "t",
  risk: "external",
  args: {},
  status,
  approved: false,
  ...over,
});

const store = (id: string, log: unknown) =>
  localStorage.setItem(chatLogKey(id), JSON.stringify(log));

beforeEach(() => localStorage.clear());

describe("restoring a log", () => {
  it.each<[string, string | null]>([
    ["missing", null],
    ["not json", "{nope"],
    ["version 2", JSON.stringify({ v: 2, messages: [msg("user", "q"), msg("assistant", "a")] })],
    ["messages not a list", JSON.stringify({ v: 1, messages: {} })],
    ["nothing left", JSON.stringify({ v: 1, messages: [{ role: "user", content: 5 }] })],
  ])("%s gives no log", (_name, raw) => {
    if (raw !== null) localStorage.setItem(chatLogKey("s"), raw);
    expect(restoreChatLog("s")).toBeNull();
  });

  it("a finished conversation comes back without a note", () => {
    store("s", { v: 1, messages: [msg("user", "q"), msg("assistant", "a")], tokens: {} });
    const s = restoreChatLog("s")!;
    expect(s.messages.map((m) => m.content)).toEqual(["q", "a"]);
    expect(s).toMatchObject({ activeId: null, callOwner: {}, tokens: {} });
  });

  it.each([
    [
      "a dropped streaming answer",
      [msg("user", "q"), msg("assistant", "half", { streaming: true })],
      ["q"],
    ],
    ["a last question without answer", [msg("assistant", "a"), msg("user", "q")], ["a", "q"]],
  ])("%s ends with the interrupted note", (_name, messages, kept) => {
    store("s", { v: 1, messages, tokens: {} });
    const s = restoreChatLog("s")!;
    expect(s.messages.slice(0, -1).map((m) => m.content)).toEqual(kept);
    expect(s.messages.at(-1)).toMatchObject({
      role: "system",
      content: interruptedNote,
      tone: "cancelled",
    });
    expect(s.messages.at(-1)!.id).toMatch(/^e_restore_/);
  });

  it("stops running calls and pending calls without a token, keeps confirmable ones", () => {
    const calls = [
      call("run", "running"),
      call("wait", "pending"),
      call("held", "pending"),
      call("blank", "pending"),
      call("ok", "done"),
    ];
    store("s", {
      v: 1,
      messages: [msg("user", "q"), msg("assistant", "a", { tool_calls: calls })],
      tokens: { held: "tok", junk: 5, blank: "" },
    });
    const s = restoreChatLog("s")!;
    expect(s.messages[1]!.tool_calls.map((c) => c.status)).toEqual([
      "cancelled",
      "cancelled",
      "pending",
      "cancelled",
      "done",
    ]);
    expect(s.tokens).toEqual({ held: "tok" });
  });

  it("calls the engine announced without an id come back as the cards they were", () => {
    const answered = [
      { type: "user_said", text: "q", refs: [] },
      { type: "tool_call", name: "quote", risk: "read" },
      { type: "tool_call", name: "news", risk: "read" },
      { type: "tool_result", ok: true, data: "X" },
      { type: "done", answer: "a", invocations: [{ tool: "quote", ok: true, data: "A" }] },
    ].reduce(chatReducer, emptyChatState);
    saveChatLog("s", answered);
    const restored = restoreChatLog("s")!;
    expect(restored.messages[1]!.tool_calls).toEqual(answered.messages[1]!.tool_calls);
    expect(restored.messages[1]!.tool_calls.map((c) => [c.name, c.status, c.result])).toEqual([
      ["quote", "done", "A"],
      ["news", "cancelled", undefined],
    ]);
    // The page's ids of those calls, sent back by an engine, still name none of them.
    const late = restored.messages[1]!.tool_calls.reduce(
      (s, c) => chatReducer(s, { type: "tool_result", id: c.id, ok: false, error: "x" }),
      restored,
    );
    expect(late).toEqual(restored);
  });
});

describe("reading back a damaged log", () => {
  const good = msg("assistant", "a", { id: "a_ok" });
  const news = { type: "news", label: "新闻", id: "n_1" } as const;

  // Each entry is stored before a good message; null means the entry is dropped whole.
  it.each<[string, unknown, Partial<ChatMessage> | null]>([
    ["a message that is null", null, null],
    ["a message that is text", "hello", null],
    ["a message without id", { ...msg("user", "q"), id: undefined }, null],
    ["a message of unknown role", msg("user", "q", { role: "bot" as never }), null],
    ["a message whose content is an object", { ...msg("user", "q"), content: {} }, null],
    ["a message without a time", { ...msg("user", "q"), created_at: "1" }, null],
    [
      "a null call among good ones",
      msg("assistant", "x", { tool_calls: [null as never, call("ok", "done")] }),
      { tool_calls: [call("ok", "done")] },
    ],
    [
      "a call with null args",
      msg("assistant", "x", { tool_calls: [call("c", "done", { args: null as never })] }),
      { tool_calls: [call("c", "done", { args: {} })] },
    ],
    [
      "a call of unknown status or without a name",
      msg("assistant", "x", {
        tool_calls: [call("c", "exploded" as never), { ...call("d", "done"), name: 7 as never }],
      }),
      { tool_calls: [] },
    ],
    [
      "a call with wrong-typed extras",
      msg("assistant", "x", {
        tool_calls: [
          call("c", "failed", {
            risk: "nuclear" as never,
            approved: "yes" as never,
            error: { why: 1 } as never,
            duration_ms: "12" as never,
          }),
        ],
      }),
      { tool_calls: [call("c", "failed", { risk: "read" })] },
    ],
    [
      "a call with a negative duration",
      msg("assistant", "x", { tool_calls: [call("c", "done", { duration_ms: -40 })] }),
      { tool_calls: [call("c", "done")] },
    ],
    [
      "calls that are not a list",
      msg("assistant", "x", { tool_calls: { c: 1 } as never }),
      { tool_calls: [] },
    ],
    [
      "references of unknown type or missing their key",
      msg("user", "q", {
        refs: [
          { type: "gossip", label: "?" } as never,
          { type: "market", label: "无品种" } as never,
          { type: "research", label: "研究", mode: "shallow" } as never,
          news,
        ],
      }),
      { refs: [news] },
    ],
    [
      "an unknown tone and a domain that is not text",
      msg("system", "n", { tone: "loud" as never, domain: 3 as never }),
      { tone: undefined, domain: undefined },
    ],
  ])("%s", (_name, entry, kept) => {
    store("s", { v: 1, messages: [entry, good], tokens: {} });
    const restored = restoreChatLog("s")!.messages;
    expect(restored.at(-1)).toEqual({ ...good, streaming: false });
    if (kept === null) expect(restored).toHaveLength(1);
    else expect(restored[0]).toEqual({ ...(entry as object), ...kept, streaming: false });
  });

  it("a log with nothing readable left is no log, and its summary is none", () => {
    store("s", { v: 1, messages: [null, { role: "user" }, msg("user", 5 as never)] });
    expect(restoreChatLog("s")).toBeNull();
    expect(readChatLogSummary("s")).toBeNull();
  });
});

describe("the stored session id", () => {
  it.each<[string, string | null, boolean]>([
    ["a page-made id", "web-k3j9x0a1-m4z8q2", true],
    ["an engine's id", "c_1", true],
    ["nothing", null, false],
    ["empty", "", false],
    ["with spaces", "web-1 2", false],
    ["with control characters", "web-\u0000", false],
    ["not ASCII", "会话一", false],
    ["far too long", "w".repeat(129), false],
  ])("%s", (_name, stored, usable) => {
    expect(readChatSessionId(stored)).toBe(usable ? stored : null);
    if (stored === null) localStorage.removeItem("orvel.chat.session");
    else localStorage.setItem("orvel.chat.session", stored);
    const id = loadChatSessionId();
    if (usable) expect(id).toBe(stored);
    else {
      expect(id).toMatch(/^web-[0-9a-z]{1,8}-[0-9a-z]+$/);
      expect(localStorage.getItem("orvel.chat.session")).toBe(id);
    }
  });
});

describe("saving a log", () => {
  const state = (messages: ChatMessage[]): ChatState => ({
    messages,
    activeId: null,
    callOwner: {},
    tokens: { c: "t" },
  });

  it("keeps the last 40 messages and whole-second time", () => {
    const messages = Array.from({ length: 45 }, (_, i) => msg("user", `q${i}`));
    saveChatLog("s", state(messages));
    const log = JSON.parse(localStorage.getItem(chatLogKey("s"))!);
    expect(log.v).toBe(1);
    expect(log.messages).toHaveLength(40);
    expect(log.messages[0].content).toBe("q5");
    expect(log.tokens).toEqual({ c: "t" });
    expect(Number.isInteger(log.updated_at)).toBe(true);
  });

  it("writes nothing while a turn is active", () => {
    saveChatLog("s", { ...state([msg("user", "q")]), activeId: "a" });
    expect(localStorage.getItem(chatLogKey("s"))).toBeNull();
  });

  it("stores the log again without tool results when the first write does not fit", () => {
    const big = call("c", "done", { result: "x".repeat(1000) });
    const setItem = Storage.prototype.setItem;
    const spy = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (
      this: Storage,
      k,
      v,
    ) {
      if (v.length > 1000) throw new DOMException("full", "QuotaExceededError");
      setItem.call(this, k, v);
    });
    saveChatLog("s", state([msg("user", "q"), msg("assistant", "a", { tool_calls: [big] })]));
    spy.mockRestore();
    const log = JSON.parse(localStorage.getItem(chatLogKey("s"))!);
    expect(log.messages[1].tool_calls[0]).not.toHaveProperty("result");
    expect(log.messages[1].tool_calls[0].status).toBe("done");
  });
});

describe("local logs", () => {
  it("lists, sizes and clears only chat logs", () => {
    store("a", { v: 1, messages: [] });
    store("b", { v: 1, messages: [] });
    localStorage.setItem("desk.token", "x");
    expect(listLocalChatSessions().sort()).toEqual(["a", "b"]);
    const expected = ["a", "b"].reduce(
      (n, id) => n + (chatLogKey(id).length + localStorage.getItem(chatLogKey(id))!.length) * 2,
      0,
    );
    expect(localChatBytes()).toBe(expected);
    expect(clearLocalChatLogs()).toBe(2);
    expect(listLocalChatSessions()).toEqual([]);
    expect(localStorage.getItem("desk.token")).toBe("x");
  });

  it.each<[string, unknown, ReturnType<typeof readChatLogSummary>]>([
    [
      "a log of another version",
      {
        v: 2,
        updated_at: 99,
        messages: [msg("user", "  多行\n 问题  "), msg("assistant", "a"), msg("system", "n")],
      },
      { title: "多行 问题", msg_count: 2, updated_at: 99 },
    ],
    [
      "no updated_at",
      { messages: [msg("user", "q")] },
      { title: "q", msg_count: 1, updated_at: 0 },
    ],
    ["no text content", { v: 1, messages: [{ role: "user", content: null }] }, null],
    ["messages not a list", { v: 1, messages: "x" }, null],
  ])("summary of %s", (_name, log, want) => {
    store("s", log);
    expect(readChatLogSummary("s")).toEqual(want);
  });
});

describe("titles and history", () => {
  it("title is the first non-blank question, spaces squeezed, cut to 20 units", () => {
    const messages = [
      msg("assistant", "hi"),
      msg("user", "   "),
      msg("user", "一二三四五六七八九十 一二三四五六七八九十"),
    ];
    expect(chatTitleFrom(messages)).toBe("一二三四五六七八九十 一二三四五六七八九");
    expect(chatTitleFrom([msg("assistant", "x")])).toBe("");
  });

  it("history keeps the last 24 non-system, non-blank turns cut to 2000 units", () => {
    const messages = [
      ...Array.from({ length: 30 }, (_, i) => msg(i % 2 ? "assistant" : "user", `t${i}`)),
      msg("system", "note"),
      msg("assistant", "  "),
      msg("user", "y".repeat(2500)),
    ];
    const h = buildChatHistory(messages);
    expect(h).toHaveLength(24);
    expect(h[0]).toEqual({ role: "assistant", content: "t7" });
    expect(h.at(-1)).toEqual({ role: "user", content: "y".repeat(2000) });
    expect(h.some((t) => t.content === "note" || t.content.trim() === "")).toBe(false);
  });
});
