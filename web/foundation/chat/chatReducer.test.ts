import { chatReducer } from "./chatReducer";
import type { ChatEvent, ChatMessage, ChatState, ToolCall, ToolStatus } from "./chatTypes";
import { emptyChatState } from "./chatTypes";
import { overviewToolCalls } from "./toolCalls";

const run = (events: ChatEvent[], from: ChatState = emptyChatState) =>
  events.reduce(chatReducer, from);

const call = (over: Partial<ToolCall> & { id: string }): ToolCall => ({
  name: "quote",
  risk: "read",
  args: {},
  status: "running",
  approved: false,
  ...over,
});

const assistant = (id: string, over: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  role: "assistant",
  content: "",
  refs: [],
  tool_calls: [],
  created_at: 1,
  ...over,
});

/** A turn in progress with the given calls in the active message "a1". */
const activeWith = (calls: ToolCall[], extra: Partial<ChatState> = {}): ChatState => ({
  messages: [assistant("a1", { streaming: true, tool_calls: calls })],
  activeId: "a1",
  callOwner: Object.fromEntries(calls.map((c) => [c.id, "a1"])),
  tokens: {},
  ...extra,
});

const last = (s: ChatState) => s.messages.at(-1)!;
const callOf = (s: ChatState, id: string) =>
  s.messages.flatMap((m) => m.tool_calls).find((c) => c.id === id);

describe("turn lifecycle", () => {
  it("tokens without routing start one assistant message without a domain", () => {
    const s = run([
      { type: "token", text: "你" },
      { type: "token", text: "好" },
    ]);
    expect(s.messages).toHaveLength(1);
    expect(last(s)).toMatchObject({ role: "assistant", content: "你好", streaming: true });
    expect(last(s).domain).toBeUndefined();
    expect(s.activeId).toBe(last(s).id);
  });

  it("routing opens a message with its domain", () => {
    const s = run([
      { type: "routed", domain: "trading" },
      { type: "token", text: "x" },
    ]);
    expect(last(s)).toMatchObject({ domain: "trading", content: "x", streaming: true });
  });

  it("a second routing finishes the earlier message instead of leaving it streaming", () => {
    const s = run([
      { type: "routed", domain: "trading" },
      { type: "tool_call", id: "t1", name: "quote", risk: "read" },
      { type: "token", text: "first" },
      { type: "routed", domain: "research" },
      { type: "token", text: "second" },
      { type: "done", answer: "", invocations: [] },
    ]);
    expect(s.messages.map((m) => [m.domain, m.content, m.streaming])).toEqual([
      ["trading", "first", false],
      ["research", "second", false],
    ]);
    expect(callOf(s, "t1")!.status).toBe("cancelled");
    const late = run([{ type: "tool_result", id: "t1", ok: true, data: 1 }], s);
    expect(callOf(late, "t1")).toMatchObject({ status: "done", result: 1 });
  });

  it.each<[string, ChatEvent[], string]>([
    ["a repeated routing", [{ type: "routed", domain: "trading" }], "trading"],
    ["a routing changed before any text", [{ type: "routed", domain: "trading" }], "research"],
    ["a routing after an empty piece", [{ type: "token", text: "" }], "research"],
  ])("%s leaves no empty answer behind", (_, before, domain) => {
    const s = run([
      ...before,
      { type: "routed", domain },
      { type: "token", text: "答" },
      { type: "done", answer: "", invocations: [] },
    ]);
    expect(s.messages.map((m) => [m.role, m.domain, m.content, m.streaming])).toEqual([
      ["assistant", domain, "答", false],
    ]);
  });

  it("user_said appends the question with its references and leaves the turn alone", () => {
    const refs = [{ type: "market" as const, symbol: "CN.SHFE.au2610", label: "金" }];
    const s = run([{ type: "user_said", text: "金价？", refs }]);
    expect(last(s)).toMatchObject({ role: "user", content: "金价？", refs, tool_calls: [] });
    expect(last(s).id).toMatch(/^u_/);
    expect(s.activeId).toBeNull();
  });

  it.each([
    ["cancelled", { type: "cancelled" }],
    ["error", { type: "error", message: "模型超时" }],
  ])("%s ends the turn and stops running and pending calls", (_name, ev) => {
    const s = run([ev], activeWith([call({ id: "t1" }), call({ id: "t2", status: "done" })]));
    expect(s.activeId).toBeNull();
    expect(s.messages[0]!.streaming).toBe(false);
    expect(s.messages[0]!.tool_calls.map((c) => c.status)).toEqual(["cancelled", "done"]);
  });

  it("cancelled without a turn ends the question still waiting, once", () => {
    const asked = run([{ type: "user_said", text: "金价？" }]);
    const s = run([{ type: "cancelled" }, { type: "cancelled" }], asked);
    expect(s.messages.map((m) => [m.role, m.content, m.streaming ?? false])).toEqual([
      ["user", "金价？", false],
      ["assistant", "", false],
    ]);
    expect(s.activeId).toBeNull();
  });

  it("error adds a red system note with the engine's text", () => {
    const s = run([{ type: "error", message: "模型超时" }], activeWith([]));
    expect(last(s)).toMatchObject({ role: "system", content: "模型超时", tone: "error" });
    expect(last(s).id).toMatch(/^e_/);
  });

  it.each([
    ["without a message", {}],
    ["with an empty message", { message: "" }],
    ["with a blank message", { message: "  " }],
    ["with a message that is no text", { message: 503 }],
  ])("error %s still says that the turn broke off", (_name, fields) => {
    const s = run([{ type: "error", ...fields }], activeWith([]));
    expect(last(s)).toMatchObject({ role: "system", content: "处理中断", tone: "error" });
  });

  it.each([["unknown"], ["pong"]])("an event of type %s changes nothing", (type) => {
    const before = activeWith([call({ id: "t1" })]);
    expect(run([{ type }], before)).toBe(before);
  });
});

describe("ready", () => {
  const midTurn = activeWith(
    [call({ id: "t1" }), call({ id: "t2", risk: "external", status: "pending" })],
    {
      messages: [
        assistant("a0", { tool_calls: [call({ id: "t0", risk: "external", status: "pending" })] }),
        assistant("a1", {
          streaming: true,
          content: "partial",
          tool_calls: [call({ id: "t1" }), call({ id: "t2", risk: "external", status: "pending" })],
        }),
      ],
      tokens: { t0: "tok0", t2: "tok2" },
    },
  );

  it("with reset empties the conversation", () => {
    expect(run([{ type: "ready", reset: true }], midTurn)).toEqual(emptyChatState);
  });

  it.each([[undefined], [0]])("with history %s ends the turn and drops every token", (history) => {
    const s = run([{ type: "ready", history }], midTurn);
    expect(s.activeId).toBeNull();
    expect(s.tokens).toEqual({});
    expect(s.callOwner).toEqual({});
    expect(s.messages[1]).toMatchObject({ content: "partial", streaming: false });
    expect(s.messages.flatMap((m) => m.tool_calls).map((c) => c.status)).toEqual([
      "cancelled",
      "cancelled",
      "cancelled",
    ]);
  });

  it("with history above 0 finishes only the active message and keeps the tokens", () => {
    const s = run([{ type: "ready", history: 4 }], midTurn);
    expect(s.activeId).toBeNull();
    expect(s.tokens).toEqual({ t0: "tok0", t2: "tok2" });
    expect(s.callOwner).toEqual({});
    expect(callOf(s, "t0")!.status).toBe("pending");
    expect(s.messages[1]!.tool_calls.map((c) => c.status)).toEqual(["cancelled", "cancelled"]);
  });
});

describe("tool calls", () => {
  it.each([
    ["read", {}, "running", false],
    ["write", {}, "running", false],
    ["external", {}, "pending", false],
    ["external", { c1: "tok" }, "running", true],
    ["bogus", {}, "running", false],
  ])("a %s call with tokens %o starts %s (approved %s)", (risk, tokens, status, approved) => {
    const s = run([{ type: "tool_call", id: "c1", name: "notify", risk, args: { to: "me" } }], {
      ...emptyChatState,
      tokens,
    });
    expect(callOf(s, "c1")).toMatchObject({ status, approved, args: { to: "me" } });
    expect(callOf(s, "c1")!.risk).toBe(risk === "bogus" ? "read" : risk);
    expect(s.callOwner.c1).toBe(s.activeId);
  });

  it("a call announced again in its owner message is updated, not duplicated", () => {
    const before = activeWith([call({ id: "c1", risk: "external", status: "pending" })], {
      tokens: { c1: "tok" },
    });
    const s = run([{ type: "tool_call", id: "c1", name: "other", risk: "read" }], before);
    expect(s.messages[0]!.tool_calls).toHaveLength(1);
    expect(callOf(s, "c1")).toMatchObject({
      name: "quote",
      risk: "external",
      status: "running",
      approved: true,
    });
  });

  it.each<[string, (s: ChatState) => ChatState]>([
    ["a reconnection", (s) => chatReducer(s, { type: "ready", history: 2 })],
    // A restored log knows no owners either.
    ["a reload", (s) => ({ ...s, callOwner: {} })],
  ])("a call confirmed after %s runs in the card that asked for it", (_, between) => {
    const asked = run([
      { type: "routed", domain: "cross" },
      { type: "tool_call", id: "c1", name: "notify", risk: "external", args: { to: "me" } },
      { type: "done", answer: "要发送吗？", invocations: [] },
      { type: "confirmation", id: "c1", token: "tok" },
    ]);
    const confirmed = run(
      [
        { type: "routed", domain: "cross" },
        { type: "tool_call", id: "c1", name: "notify", risk: "external", args: { to: "me" } },
        { type: "tool_result", id: "c1", ok: true, refused: false, data: "sent", error: null },
        { type: "done", answer: "已发送。", invocations: [] },
      ],
      between(asked),
    );
    const cards = confirmed.messages.flatMap((m) => m.tool_calls.filter((c) => c.id === "c1"));
    expect(cards).toHaveLength(1);
    expect(cards[0]).toMatchObject({ status: "done", approved: true, result: "sent" });
    expect(confirmed.tokens).toEqual({});
  });

  it.each<[string, (s: ChatState) => ChatState]>([
    ["a reconnection", (s) => chatReducer(s, { type: "ready", history: 2 })],
    ["a reload", (s) => ({ ...s, callOwner: {} })],
  ])("a call refused after %s reads as refused, its bar gone", (_, between) => {
    const asked = run([
      { type: "routed", domain: "cross" },
      { type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} },
      { type: "done", answer: "要发送吗？", invocations: [] },
      { type: "confirmation", id: "c1", token: "tok" },
    ]);
    const s = run([{ type: "local_reject", id: "c1" }], between(asked));
    expect(callOf(s, "c1")).toMatchObject({ status: "rejected", approved: false });
    expect(s.tokens).toEqual({});
  });

  it.each<[string, string, ChatEvent[]]>([
    ["a call that ran", "read", [{ type: "tool_result", id: "c1", ok: true, data: "A" }]],
    ["a call that failed", "read", [{ type: "tool_result", id: "c1", ok: false, error: "超时" }]],
    ["a call the answer stopped", "read", []],
    ["an external call never confirmed", "external", []],
  ])("a tool_call repeated after the turn's done leaves %s as it was", (_, risk, during) => {
    const announce: ChatEvent = { type: "tool_call", id: "c1", name: "quote", risk, args: {} };
    const finished = run([
      { type: "routed", domain: "trading" },
      announce,
      ...during,
      { type: "done", answer: "答", invocations: [] },
    ]);
    expect(run([announce], finished)).toEqual(finished);
  });

  it.each<[string, ChatEvent]>([
    ["ran", { type: "tool_result", id: "c1", ok: true, data: "A" }],
    ["failed", { type: "tool_result", id: "c1", ok: false, error: "超时" }],
    ["was blocked", { type: "blocked", id: "c1", reason: "风控" }],
  ])("a tool_call repeated in its turn after the call %s leaves its card as it ended", (_, end) => {
    const announce: ChatEvent = { type: "tool_call", id: "c1", name: "quote", risk: "read" };
    const ended = run([{ type: "routed", domain: "trading" }, announce, end]);
    const s = run([announce, { type: "done", answer: "答", invocations: [] }], ended);
    expect(s.messages[0]!.tool_calls).toEqual(ended.messages[0]!.tool_calls);
  });

  it.each<[string, ChatEvent]>([
    ["a confirmation without a token", { type: "confirmation", id: "c1" }],
    ["a confirmation with an empty token", { type: "confirmation", id: "c1", token: "" }],
    ["a confirmation whose token is no text", { type: "confirmation", id: "c1", token: 7 }],
    [
      "a done whose pending call has an empty token",
      {
        type: "done",
        answer: "要发送吗？",
        invocations: [],
        pending: { tool: "notify", token: "" },
      },
    ],
  ])("%s holds no token, so the call is neither offered nor taken as confirmed", (_, ev) => {
    const announce: ChatEvent = { type: "tool_call", id: "c1", name: "notify", risk: "external" };
    const s = run([{ type: "routed", domain: "cross" }, announce, ev]);
    expect(s.tokens).toEqual({});
    const again = run([{ type: "done", answer: "要发送吗？", invocations: [] }, announce], s);
    expect(callOf(again, "c1")).toMatchObject({ status: "cancelled", approved: false });
  });

  it.each<[string, ChatEvent[]]>([
    ["in the turn that ran it", []],
    ["after that turn", [{ type: "done", answer: "已发送。", invocations: [] }]],
  ])("a confirmation repeated for a call that ran %s offers it no second time", (_, after) => {
    const ran = run([
      { type: "routed", domain: "cross" },
      { type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} },
      { type: "done", answer: "要发送吗？", invocations: [] },
      { type: "confirmation", id: "c1", token: "tok" },
      { type: "routed", domain: "cross" },
      { type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} },
      { type: "tool_result", id: "c1", ok: true, data: "sent" },
      ...after,
    ]);
    const s = run([{ type: "confirmation", id: "c1", token: "tok" }], ran);
    expect(callOf(s, "c1")).toMatchObject({ status: "done", result: "sent" });
    expect(s.tokens).toEqual({});
  });

  describe("a confirmation repeated for a confirmed call", () => {
    const announce: ChatEvent = { type: "tool_call", id: "c1", name: "notify", risk: "external" };
    const asked: ChatEvent[] = [
      { type: "routed", domain: "cross" },
      announce,
      { type: "done", answer: "要发送吗？", invocations: [] },
      { type: "confirmation", id: "c1", token: "tok" },
    ];
    // A token held before its call is announced: the call runs in the answer that names it.
    const held: ChatEvent[] = [
      { type: "confirmation", id: "c1", token: "tok" },
      { type: "routed", domain: "cross" },
      announce,
    ];
    it.each<[string, ChatEvent[], string, Partial<ToolCall>, Record<string, string>]>([
      [
        "leaves it running in the card that asked when its token comes again",
        [...asked, { type: "routed", domain: "cross" }, announce],
        "tok",
        { status: "running" },
        { c1: "tok" },
      ],
      [
        "leaves it running in its answer when its token comes again",
        held,
        "tok",
        { status: "running" },
        { c1: "tok" },
      ],
      [
        "offers it again with a new token in the card that asked",
        [...asked, { type: "routed", domain: "cross" }, announce],
        "again",
        { status: "pending" },
        { c1: "again" },
      ],
      [
        "offers it again with a new token in its answer",
        held,
        "again",
        { status: "pending" },
        { c1: "again" },
      ],
      [
        "offers it again once its turn stopped it before it ran",
        [...held, { type: "done", answer: "没发出去。", invocations: [] }],
        "again",
        { status: "pending" },
        { c1: "again" },
      ],
    ])("%s", (_, events, token, want, tokens) => {
      const confirmed = run(events);
      const s = run([{ type: "confirmation", id: "c1", token }], confirmed);
      expect(callOf(s, "c1")).toMatchObject({ ...want, approved: true });
      expect(s.tokens).toEqual(tokens);
    });
  });

  describe("a confirmed call running in the card that asked for it", () => {
    const notify: ChatEvent = { type: "tool_call", id: "c1", name: "notify", risk: "external" };
    // The asking answer also ran a quote: settled in an earlier turn, it stays as it ended.
    const confirmed = run([
      { type: "user_said", text: "通知我", refs: [] },
      { type: "routed", domain: "cross" },
      { type: "tool_call", id: "q1", name: "quote", risk: "read", args: {} },
      { type: "tool_result", id: "q1", ok: true, data: "A" },
      notify,
      { type: "done", answer: "要发送吗？", invocations: [] },
      { type: "confirmation", id: "c1", token: "tok" },
      { type: "routed", domain: "cross" },
      notify,
    ]);
    const asking = confirmed.messages[1]!;

    it.each<[string, ChatEvent[], Partial<ToolCall>]>([
      ["an answer without its outcome", [{ type: "done", answer: "好", invocations: [] }], {}],
      [
        "an answer listing it as run",
        [
          {
            type: "done",
            answer: "已发送。",
            invocations: [{ tool: "notify", ok: true, data: "sent", duration_ms: 7 }],
          },
        ],
        { status: "done", result: "sent", duration_ms: 7 },
      ],
      [
        "an answer listing it as refused",
        [
          {
            type: "done",
            answer: "",
            invocations: [{ tool: "notify", ok: false, refused: true, error: "风控" }],
          },
        ],
        { status: "rejected", error: "风控" },
      ],
      ["a stop", [{ type: "cancelled" }], {}],
      ["an error", [{ type: "error", message: "断了" }], {}],
      ["a reconnection", [{ type: "ready", history: 2 }], {}],
      ["a reconnecting socket", [{ type: "local_reopened" }], {}],
    ])("is finished when its turn ends with %s, its token spent", (_, end, want) => {
      const s = run(end, confirmed);
      expect(s.activeId).toBeNull();
      expect(s.messages[1]).toEqual({
        ...asking,
        tool_calls: [
          asking.tool_calls[0],
          { ...asking.tool_calls[1], status: "cancelled", ...want },
        ],
      });
      expect(s.tokens).toEqual({});
    });

    it.each<[string, ChatEvent]>([
      ["a stop", { type: "cancelled" }],
      ["an answer without its outcome", { type: "done", answer: "好", invocations: [] }],
    ])("leaves a later answer's call of the same id its own card after %s", (_, end) => {
      const s = run(
        [
          end,
          { type: "user_said", text: "再查一下", refs: [] },
          { type: "routed", domain: "cross" },
          { type: "tool_call", id: "c1", name: "quote", risk: "read", args: {} },
          { type: "tool_result", id: "c1", ok: true, data: "B" },
        ],
        confirmed,
      );
      expect(s.messages[1]!.tool_calls[1]).toMatchObject({ name: "notify", status: "cancelled" });
      expect(s.messages.at(-1)!.tool_calls).toEqual([
        expect.objectContaining({ name: "quote", status: "done", result: "B" }),
      ]);
    });

    it("takes the first invocation of its name, the answer's own call the next", () => {
      const s = run(
        [
          { type: "tool_call", id: "c2", name: "notify", risk: "external" },
          {
            type: "done",
            answer: "",
            invocations: [
              { tool: "notify", ok: true, data: "sent" },
              { tool: "notify", ok: false, error: "超时" },
            ],
          },
        ],
        confirmed,
      );
      expect(callOf(s, "c1")).toMatchObject({ status: "done", result: "sent" });
      expect(callOf(s, "c2")).toMatchObject({ status: "failed", error: "超时" });
    });

    it("is offered again when the engine asks anew after its turn stopped it", () => {
      const s = run(
        [{ type: "cancelled" }, { type: "confirmation", id: "c1", token: "again" }],
        confirmed,
      );
      expect(callOf(s, "c1")).toMatchObject({ status: "pending", approved: true });
      expect(s.tokens).toEqual({ c1: "again" });
    });
  });

  describe("a confirmed call the answer lists as run", () => {
    const notify: ChatEvent = { type: "tool_call", id: "c1", name: "notify", risk: "external" };
    const ran = (outcome: Record<string, unknown>): ChatEvent => ({
      type: "done",
      answer: "",
      invocations: [{ tool: "notify", ...outcome }],
    });
    const inAskingCard: ChatEvent[] = [
      { type: "routed", domain: "cross" },
      notify,
      { type: "done", answer: "要发送吗？", invocations: [] },
      { type: "confirmation", id: "c1", token: "tok" },
      { type: "routed", domain: "cross" },
      notify,
    ];
    const inItsAnswer: ChatEvent[] = [
      { type: "confirmation", id: "c1", token: "tok" },
      { type: "routed", domain: "cross" },
      notify,
    ];
    it.each<[string, ChatEvent[], Record<string, unknown>, ToolStatus]>([
      ["in the card that asked, sent", inAskingCard, { ok: true, data: "sent" }, "done"],
      ["in the card that asked, refused", inAskingCard, { ok: false, refused: true }, "rejected"],
      ["in its answer, sent", inItsAnswer, { ok: true, data: "sent" }, "done"],
      ["in its answer, failed", inItsAnswer, { ok: false, error: "超时" }, "failed"],
    ])("%s, spends its token: a later call with its id is a new one", (_, asked, outcome, want) => {
      const done = run([...asked, ran(outcome)]);
      expect(done.tokens).toEqual({});
      const s = run(
        [
          { type: "user_said", text: "金价？", refs: [] },
          { type: "tool_call", id: "c1", name: "quote", risk: "read" },
        ],
        done,
      );
      expect(callOf(s, "c1")).toMatchObject({ name: "notify", status: want, approved: true });
      expect(last(s).tool_calls).toEqual([call({ id: "c1" })]);
    });
  });

  it.each<[string, ChatEvent[]]>([
    ["in the turn that ran it", []],
    ["after that turn", [{ type: "done", answer: "已发送。", invocations: [] }]],
  ])("a blocking for a call that ran %s does not call it not run", (_, after) => {
    const ran = run([
      { type: "routed", domain: "cross" },
      { type: "tool_call", id: "c1", name: "notify", risk: "write", args: {} },
      { type: "tool_result", id: "c1", ok: true, data: "sent" },
      ...after,
    ]);
    const s = run([{ type: "blocked", id: "c1", reason: "风控" }], ran);
    expect(s).toEqual(ran);
  });

  it.each<[string, ChatEvent[]]>([
    ["after a routing", [{ type: "routed", domain: "trading" }]],
    ["as the first frame of the answer", []],
    ["after a reconnection", [{ type: "ready", history: 2 }]],
  ])("an id the engine used in an earlier turn gets a new card %s", (_, start) => {
    const first = run([
      { type: "user_said", text: "金价？", refs: [] },
      { type: "routed", domain: "trading" },
      { type: "tool_call", id: "c1", name: "quote", risk: "read", args: { s: "au" } },
      { type: "tool_result", id: "c1", ok: true, data: "A" },
      { type: "done", answer: "金价 A", invocations: [] },
    ]);
    const earlier = first.messages[1]!;
    const second = run(
      [
        { type: "user_said", text: "银价？", refs: [] },
        ...start,
        { type: "tool_call", id: "c1", name: "quote", risk: "read", args: { s: "ag" } },
        { type: "tool_result", id: "c1", ok: true, data: "B" },
        { type: "done", answer: "银价 B", invocations: [] },
      ],
      first,
    );
    expect(second.messages[1]).toEqual(earlier);
    expect(last(second).tool_calls).toEqual([
      call({ id: "c1", args: { s: "ag" }, status: "done", result: "B" }),
    ]);
  });

  it.each<[string, ChatEvent, Partial<ToolCall>, Record<string, string>]>([
    [
      "tool_result ok",
      {
        type: "tool_result",
        id: "c1",
        ok: true,
        refused: false,
        data: { p: 1 },
        error: null,
        duration_ms: 40,
      },
      { status: "done", result: { p: 1 }, duration_ms: 40 },
      {},
    ],
    [
      "tool_result refused",
      {
        type: "tool_result",
        id: "c1",
        ok: false,
        refused: true,
        data: null,
        error: "no",
        duration_ms: 2,
      },
      { status: "rejected", error: "no" },
      {},
    ],
    [
      "tool_result failed",
      {
        type: "tool_result",
        id: "c1",
        ok: false,
        refused: false,
        error: "timeout",
        duration_ms: 9,
      },
      { status: "failed", error: "timeout" },
      {},
    ],
    [
      "blocked",
      { type: "blocked", id: "c1", reason: "风控" },
      { status: "rejected", error: "风控" },
      { c1: "tok" },
    ],
    [
      "confirmation",
      { type: "confirmation", id: "c1", token: "new" },
      { status: "pending", approved: true },
      { c1: "new" },
    ],
    [
      "local_reject",
      { type: "local_reject", id: "c1" },
      { status: "rejected", approved: false, error: "你选择了不执行这次对外动作。" },
      {},
    ],
  ])("%s", (_name, ev, want, tokens) => {
    const before = activeWith([call({ id: "c1", risk: "external", approved: true })], {
      tokens: { c1: "tok" },
    });
    const s = run([ev], before);
    expect(callOf(s, "c1")).toMatchObject(want);
    expect(s.tokens).toEqual(tokens);
  });

  it("calls whose ids the engine sends as numbers get a card each, with their own results", () => {
    const s = run([
      { type: "tool_call", id: 1, name: "quote", risk: "read", args: {} },
      { type: "tool_call", id: 2, name: "news", risk: "read", args: {} },
      { type: "tool_result", id: 2, ok: true, data: "N" },
      { type: "tool_result", id: 1, ok: false, error: "超时" },
    ]);
    expect(last(s).tool_calls.map((c) => [c.id, c.name, c.status, c.result, c.error])).toEqual([
      ["1", "quote", "failed", undefined, "超时"],
      ["2", "news", "done", "N", undefined],
    ]);
  });

  it.each([
    ["an object", { code: 429, message: "限流" }, '{"code":429,"message":"限流"}'],
    ["a list", ["超时", "重试 3 次"], '["超时","重试 3 次"]'],
    ["a number", 503, "503"],
  ])("an error the engine sends as %s reads as what it holds", (_, error, want) => {
    const s = run(
      [{ type: "tool_result", id: "c1", ok: false, error }],
      activeWith([call({ id: "c1" })]),
    );
    expect(callOf(s, "c1")).toMatchObject({ status: "failed", error: want });
  });

  /** The same outcome as a result of its own and as the answer's invocation. */
  const outcomeOf = (fields: Record<string, unknown>): ChatEvent[][] => [
    [{ type: "tool_result", id: "c1", data: "A", ...fields }],
    [{ type: "done", answer: "", invocations: [{ tool: "quote", data: "A", ...fields }] }],
  ];
  it.each<[string, boolean, unknown, ToolStatus]>([
    ["false", true, false, "done"],
    ["true", true, true, "done"],
    ["0", true, 0, "done"],
    ["an empty record", true, {}, "done"],
    ["an empty list", true, [], "done"],
    ["NaN", false, NaN, "failed"],
    ["false", false, false, "failed"],
  ])("an error field holding %s (ok %s) is no error", (_, ok, error, status) => {
    for (const events of outcomeOf({ ok, error })) {
      const s = run(events, activeWith([call({ id: "c1" })]));
      expect(callOf(s, "c1")).toMatchObject({ status });
      expect(callOf(s, "c1")).not.toHaveProperty("error");
    }
  });

  it.each<[string, unknown]>([
    ["negative", -40],
    ["NaN", NaN],
    ["too large to hold", Infinity],
  ])("a run time that is %s is no run time", (_, duration_ms) => {
    const earlier = call({ id: "c2", name: "news", status: "done", duration_ms: 30 });
    for (const events of outcomeOf({ ok: true, duration_ms })) {
      const s = run(events, activeWith([call({ id: "c1" }), earlier]));
      expect(callOf(s, "c1")).toMatchObject({ status: "done" });
      expect(callOf(s, "c1")).not.toHaveProperty("duration_ms");
      expect(overviewToolCalls(last(s).tool_calls).totalMs).toBe(30);
    }
  });

  it("a result without data or error leaves both unset", () => {
    const s = run(
      [{ type: "tool_result", id: "c1", ok: true, data: null, error: null }],
      activeWith([call({ id: "c1" })]),
    );
    expect(callOf(s, "c1")).not.toHaveProperty("result");
    expect(callOf(s, "c1")).not.toHaveProperty("error");
  });

  describe("calls the engine announces without an id", () => {
    const unnamed = (name: string, fields: Record<string, unknown>): ChatEvent => ({
      type: "tool_call",
      name,
      risk: "read",
      args: {},
      ...fields,
    });

    it.each<[string, Record<string, unknown>]>([
      ["no id", {}],
      ["a null id", { id: null }],
      ["an empty id", { id: "" }],
      ["an id too large to be held exactly", { id: 2 ** 60 }],
    ])("with %s get a card each, finished by the answer's invocations", (_, fields) => {
      const s = run([
        { type: "routed", domain: "trading" },
        unnamed("quote", fields),
        unnamed("news", fields),
        unnamed("quote", fields),
        {
          type: "done",
          answer: "答",
          invocations: [
            { tool: "quote", ok: true, data: "A" },
            { tool: "news", ok: true, data: "N" },
            { tool: "quote", ok: false, error: "超时" },
          ],
        },
      ]);
      const calls = last(s).tool_calls;
      expect(calls.map((c) => [c.name, c.status, c.result, c.error])).toEqual([
        ["quote", "done", "A", undefined],
        ["news", "done", "N", undefined],
        ["quote", "failed", undefined, "超时"],
      ]);
      expect(new Set(calls.map((c) => c.id)).size).toBe(3);
      expect(s.callOwner).toEqual({});
    });

    const twoAnswers = (): ChatState =>
      run([
        { type: "routed", domain: "cross" },
        unnamed("notify", { risk: "external" }),
        { type: "done", answer: "要发送吗？", invocations: [] },
        { type: "routed", domain: "trading" },
        { type: "tool_call", id: "c1", name: "quote", risk: "read", args: {} },
        unnamed("news", {}),
      ]);

    it.each<[string, ChatEvent]>([
      ["a result without an id", { type: "tool_result", ok: true, data: "X" }],
      ["a result with an empty id", { type: "tool_result", id: "", ok: false, error: "超时" }],
      ["a blocking without an id", { type: "blocked", id: null, reason: "风控" }],
      ["a confirmation without an id", { type: "confirmation", token: "T" }],
      ["a confirmation with an empty id", { type: "confirmation", id: "", token: "T" }],
      ["a refusal without an id", { type: "local_reject", id: "" }],
    ])("%s changes no call", (_, ev) => {
      const before = twoAnswers();
      expect(run([ev], before)).toEqual(before);
    });

    it.each<[string, (id: string) => ChatEvent]>([
      ["result", (id) => ({ type: "tool_result", id, ok: true, data: "X" })],
      ["confirmation", (id) => ({ type: "confirmation", id, token: "T" })],
    ])("the page's id of such a call names none of them in an engine's %s", (_, event) => {
      const before = twoAnswers();
      const ids = before.messages.flatMap((m) => m.tool_calls.map((c) => c.id));
      ids.splice(ids.indexOf("c1"), 1);
      expect(ids.reduce((acc, id) => chatReducer(acc, event(id)), before)).toEqual(before);
    });

    it("one confirmed through the token its answer's end gave runs in the card that asked", () => {
      const notify = unnamed("send_notice", { risk: "external" });
      const s = run([
        { type: "routed", domain: "cross" },
        notify,
        {
          type: "done",
          answer: "要发送吗？",
          invocations: [],
          pending: { tool: "send_notice", token: "T" },
        },
        { type: "routed", domain: "cross" },
        notify,
        { type: "tool_result", ok: true, data: "sent" },
        {
          type: "done",
          answer: "已发送。",
          invocations: [{ tool: "send_notice", ok: true, data: "sent" }],
        },
      ]);
      expect(s.messages[0]!.tool_calls).toEqual([
        expect.objectContaining({ status: "done", approved: true, result: "sent" }),
      ]);
      expect(last(s).tool_calls).toEqual([]);
      expect(s.tokens).toEqual({});
    });

    it("a refusal of one waiting for confirmation refuses that one alone", () => {
      const asked = run([
        unnamed("notify", { risk: "external" }),
        unnamed("notify", { risk: "external" }),
      ]);
      const [first, second] = last(asked).tool_calls;
      const s = run([{ type: "local_reject", id: second!.id }], asked);
      expect(last(s).tool_calls.map((c) => c.status)).toEqual(["pending", "rejected"]);
      expect(first!.id).not.toBe(second!.id);
    });
  });

  it("an event for an unknown call leaves the state as it is", () => {
    const before = activeWith([call({ id: "c1" })]);
    expect(run([{ type: "tool_result", id: "zz", ok: true }], before)).toBe(before);
  });

  it("a result after the turn reaches its call through the owner map", () => {
    const s = run(
      [
        { type: "done", answer: "", invocations: [] },
        { type: "confirmation", id: "c1", token: "late" },
      ],
      activeWith([call({ id: "c1", risk: "external", status: "pending" })]),
    );
    expect(callOf(s, "c1")!.status).toBe("pending");
    expect(s.tokens).toEqual({ c1: "late" });
  });
});

describe("done", () => {
  it.each([
    ["a shorter answer keeps the streamed text", "streamed text", "short", "streamed text"],
    ["an equal answer replaces it", "abc", "xyz", "xyz"],
    ["a longer answer replaces it", "ab", "abcdef", "abcdef"],
  ])("%s", (_name, streamed, answer, want) => {
    const before = activeWith([]);
    const s = run(
      [
        { type: "token", text: streamed },
        { type: "done", answer, invocations: [] },
      ],
      before,
    );
    expect(s.messages[0]).toMatchObject({ content: want, streaming: false });
    expect(s.activeId).toBeNull();
  });

  it("matches invocations to unfinished calls of the same name in order", () => {
    const before = activeWith([
      call({ id: "q1", name: "quote" }),
      call({ id: "q2", name: "quote" }),
      call({ id: "s1", name: "screen", status: "done", result: "kept" }),
      call({ id: "q3", name: "quote" }),
      call({ id: "n1", name: "notify", risk: "external", status: "pending" }),
    ]);
    const s = run(
      [
        {
          type: "done",
          answer: "",
          invocations: [
            { tool: "screen", ok: true, data: "ignored" },
            { tool: "quote", ok: true, data: 1, duration_ms: 5 },
            { tool: "quote", ok: false, refused: true, error: "no", data: null },
          ],
        },
      ],
      before,
    );
    expect(s.messages[0]!.tool_calls.map((c) => [c.id, c.status, c.result, c.error])).toEqual([
      ["q1", "done", 1, undefined],
      ["q2", "rejected", undefined, "no"],
      ["s1", "done", "kept", undefined],
      ["q3", "cancelled", undefined, undefined],
      ["n1", "cancelled", undefined, undefined],
    ]);
    expect(s.callOwner).toEqual(before.callOwner);
  });

  it.each<[string, ChatEvent, Record<string, unknown>[], [string, unknown, unknown][]]>([
    [
      "lists every call, the first reported ran",
      { type: "tool_result", id: "q1", ok: true, data: "A" },
      [
        { tool: "quote", ok: true, data: "A" },
        { tool: "quote", ok: false, error: "超时" },
      ],
      [
        ["done", "A", undefined],
        ["failed", undefined, "超时"],
      ],
    ],
    [
      "lists every call, the first reported failed",
      { type: "tool_result", id: "q1", ok: false, error: "超时" },
      [
        { tool: "quote", ok: false, error: "超时" },
        { tool: "quote", ok: true, data: "B" },
      ],
      [
        ["failed", undefined, "超时"],
        ["done", "B", undefined],
      ],
    ],
    [
      "lists only the call not reported",
      { type: "tool_result", id: "q1", ok: true, data: "A" },
      [{ tool: "quote", ok: true, data: "B" }],
      [
        ["done", "A", undefined],
        ["done", "B", undefined],
      ],
    ],
  ])("a done that %s gives each call of that name its own invocation", (_, result, invs, want) => {
    const s = run(
      [result, { type: "done", answer: "", invocations: invs }],
      activeWith([call({ id: "q1" }), call({ id: "q2" })]),
    );
    expect(s.messages[0]!.tool_calls.map((c) => [c.status, c.result, c.error])).toEqual(want);
  });

  it("stores the pending token under the first call with the pending tool's name", () => {
    const before = activeWith([
      call({ id: "q1", name: "quote" }),
      call({ id: "n1", name: "notify", risk: "external", status: "pending" }),
      call({ id: "n2", name: "notify", risk: "external", status: "pending" }),
    ]);
    const s = run(
      [{ type: "done", answer: "", invocations: [], pending: { tool: "notify", token: "T" } }],
      before,
    );
    expect(s.tokens).toEqual({ n1: "T" });
  });

  it("without an active turn changes nothing, pending included", () => {
    const idle: ChatState = {
      ...emptyChatState,
      messages: [assistant("a1", { tool_calls: [call({ id: "n1" })] })],
    };
    const s = run(
      [{ type: "done", answer: "x", invocations: [], pending: { tool: "quote", token: "T" } }],
      idle,
    );
    expect(s).toEqual(idle);
  });

  it("without a turn answers the question still waiting, once", () => {
    const asked = run([{ type: "user_said", text: "金价？" }]);
    const done: ChatEvent = { type: "done", answer: "偏强。", invocations: [] };
    const s = run([done, done], asked);
    expect(s.messages.map((m) => [m.role, m.content, m.streaming ?? false])).toEqual([
      ["user", "金价？", false],
      ["assistant", "偏强。", false],
    ]);
    expect(s.activeId).toBeNull();
  });

  it("with no answer and no turn ends the question still waiting with a note, once", () => {
    const asked = run([{ type: "user_said", text: "金价？" }]);
    const empty: ChatEvent = { type: "done", answer: "", invocations: [] };
    const s = run([empty, empty], asked);
    expect(s.messages.map((m) => [m.role, m.content, m.tone])).toEqual([
      ["user", "金价？", undefined],
      ["system", "处理中断", "error"],
    ]);
    expect(s.activeId).toBeNull();
  });
});
