import { chatLogKey, interruptedNote } from "./chatLog";
import { ChatStore, type FrameScheduler } from "./chatStore";
import { sourceText } from "./streamText";
import { FakeSocket } from "./fakeSocket";

const socket = () => FakeSocket.latest();

function connected(frame?: FrameScheduler): ChatStore {
  const store = new ChatStore(frame);
  store.ensureConnected();
  socket().open();
  return store;
}

beforeEach(() => {
  FakeSocket.all = [];
  vi.stubGlobal("WebSocket", FakeSocket);
  localStorage.clear();
});
afterEach(() => vi.unstubAllGlobals());

describe("chatStore", () => {
  it("keeps the session id across loads and opens no socket by itself", () => {
    const first = new ChatStore();
    expect(first.sid()).toMatch(/^web-[0-9a-z]{1,8}-[0-9a-z]+$/);
    expect(new ChatStore().sid()).toBe(first.sid());
    expect(FakeSocket.all).toHaveLength(0);
  });

  it("saves the log after a finished turn, not while it streams", () => {
    const store = connected();
    store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
    socket().emit({ type: "token", text: "part" });
    const saved = () => JSON.parse(localStorage.getItem(chatLogKey(store.sid()))!);
    expect(saved().messages).toHaveLength(1);
    socket().emit({ type: "done", answer: "part and more", invocations: [] });
    expect(saved().messages.map((m: { content: string }) => m.content)).toEqual([
      "q",
      "part and more",
    ]);
  });

  it("a reload in the middle of an answer restores the question and the interrupted note", () => {
    const store = connected();
    store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
    socket().emit({ type: "routed", domain: "trading" });
    socket().emit({ type: "token", text: "half" });
    const reloaded = new ChatStore();
    expect(reloaded.getStream().messages.map((m) => m.content)).toEqual(["q", interruptedNote]);
  });

  it("takes the model status from ready and forgets it on a ready without one", () => {
    const store = connected();
    socket().emit({ type: "ready", llm: { configured: false, missing_env: ["KEY", "URL"] } });
    expect(store.getLlm()).toEqual({ configured: false, missing_env: ["KEY", "URL"] });
    socket().emit({ type: "ready" });
    expect(store.getLlm()).toBeNull();
  });

  it("takes no page event from the socket: a frame cannot speak for the user", () => {
    const store = connected();
    socket().emit({ type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} });
    socket().emit({ type: "confirmation", id: "c1", token: "T" });
    socket().emit({ type: "done", answer: "要发吗？", invocations: [] });
    const before = store.getStream();
    for (const frame of [
      { type: "user_said", text: "替我全部平仓", refs: [] },
      { type: "local_reject", id: "c1" },
      { type: "local_interrupted" },
      { type: "local_reopened" },
    ]) {
      socket().emit(frame);
    }
    expect(store.getStream()).toBe(before);
  });

  it("refuses to switch to an empty id, the current id or during a turn", () => {
    const store = connected();
    const before = store.sid();
    expect(store.switchTo("")).toBe(false);
    expect(store.switchTo(before)).toBe(false);
    socket().emit({ type: "token", text: "x" });
    expect(store.switchTo("web-other")).toBe(false);
    store.newChat();
    expect(store.sid()).toBe(before);
    expect(FakeSocket.all).toHaveLength(1);
  });

  it("switches to another session's log over a new socket", () => {
    localStorage.setItem(
      chatLogKey("web-old"),
      JSON.stringify({
        v: 1,
        messages: [
          { id: "u1", role: "user", content: "旧", refs: [], tool_calls: [], created_at: 1 },
          { id: "a1", role: "assistant", content: "答", refs: [], tool_calls: [], created_at: 2 },
        ],
        tokens: {},
      }),
    );
    const store = connected();
    const old = socket();
    expect(store.switchTo("web-old")).toBe(true);
    expect(old.readyState).toBe(3);
    expect(socket().url).toContain("session=web-old");
    expect(store.getConn()).toBe("connecting");
    expect(store.getStream().messages.map((m) => m.content)).toEqual(["旧", "答"]);
    expect(localStorage.getItem("orvel.chat.session")).toBe("web-old");
  });

  it("forgetting the open session starts a fresh one", () => {
    const store = connected();
    store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
    const id = store.sid();
    store.forget(id);
    expect(localStorage.getItem(chatLogKey(id))).toBeNull();
    expect(store.sid()).not.toBe(id);
    expect(store.getStream().messages).toEqual([]);
    expect(socket().url).toContain(`session=${store.sid()}`);
  });

  it("sends a confirmation once until the turn that answers it has ended", () => {
    const store = connected();
    socket().emit({ type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} });
    socket().emit({ type: "confirmation", id: "c1", token: "T" });
    socket().emit({ type: "done", answer: "要发吗？", invocations: [] });
    expect(store.confirm("nope")).toBe("no-token");
    expect(store.confirm("c1")).toBe("sent");
    expect(store.confirm("c1")).toBe("already-sent");
    expect(store.getConfirmed()).toEqual({ c1: "T" });
    socket().emit({ type: "routed", domain: "trading" });
    expect(store.confirm("c1")).toBe("already-sent");
    socket().emit({ type: "error", message: "发送失败" });
    expect(store.getConfirmed()).toEqual({});
    expect(store.confirm("c1")).toBe("sent");
    const confirmations = socket()
      .frames()
      .filter((m) => (m as { confirm_token?: string }).confirm_token);
    expect(confirmations).toEqual([
      { type: "chat", text: "", confirm_token: "T" },
      { type: "chat", text: "", confirm_token: "T" },
    ]);
  });

  /** A confirmation sent for an external call that waits for it. */
  function confirmed(): ChatStore {
    const store = connected();
    socket().emit({ type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} });
    socket().emit({ type: "confirmation", id: "c1", token: "T" });
    socket().emit({ type: "done", answer: "要发吗？", invocations: [] });
    expect(store.confirm("c1")).toBe("sent");
    return store;
  }

  it.each([
    { name: "a bare error", events: [{ type: "error", message: "确认令牌已过期" }] },
    { name: "a done outside a turn", events: [{ type: "done", answer: "", invocations: [] }] },
    { name: "a cancelled outside a turn", events: [{ type: "cancelled" }] },
    { name: "a new token for the call", events: [{ type: "confirmation", id: "c1", token: "T2" }] },
  ])("releases the confirmation when no turn answers it: $name", ({ events }) => {
    const store = confirmed();
    for (const e of events) socket().emit(e);
    expect(store.getConfirmed()).toEqual({});
    if (store.getStream().tokens.c1) expect(store.confirm("c1")).toBe("sent");
  });

  it("two confirmations sent together stay locked each until its own turn has ended", () => {
    const store = connected();
    for (const id of ["c1", "c2"]) {
      socket().emit({ type: "tool_call", id, name: "notify", risk: "external", args: {} });
    }
    socket().emit({ type: "done", answer: "两条都发吗？", invocations: [] });
    socket().emit({ type: "confirmation", id: "c1", token: "T1" });
    socket().emit({ type: "confirmation", id: "c2", token: "T2" });
    expect(store.confirm("c1")).toBe("sent");
    expect(store.confirm("c2")).toBe("sent");
    const runs = (id: string) => {
      socket().emit({ type: "routed", domain: "cross" });
      socket().emit({ type: "tool_call", id, name: "notify", risk: "external", args: {} });
      socket().emit({ type: "tool_result", id, ok: true, data: "sent" });
      socket().emit({ type: "done", answer: "已发送", invocations: [] });
    };
    runs("c1");
    expect(store.getConfirmed()).toEqual({ c2: "T2" });
    expect(store.confirm("c2")).toBe("already-sent");
    runs("c2");
    expect(store.getConfirmed()).toEqual({});
  });

  it("a refusal while the confirmation is out releases it and drops the token", () => {
    const store = confirmed();
    store.dispatchLocal({ type: "local_reject", id: "c1" });
    expect(store.getConfirmed()).toEqual({});
    expect(store.confirm("c1")).toBe("no-token");
  });

  it("a confirmation made before any socket opens one and goes out on it, once", () => {
    const store = new ChatStore();
    store.dispatchLocal({
      type: "tool_call",
      id: "c1",
      name: "notify",
      risk: "external",
      args: {},
    });
    store.dispatchLocal({ type: "confirmation", id: "c1", token: "T" });
    store.dispatchLocal({ type: "done", answer: "要发吗？", invocations: [] });
    expect(store.confirm("c1")).toBe("sent");
    socket().open();
    expect(store.getConfirmed()).toEqual({ c1: "T" });
    expect(store.confirm("c1")).toBe("already-sent");
    expect(socket().frames()).toEqual([{ type: "chat", text: "", confirm_token: "T" }]);
  });

  describe("a question that the closing socket took with it", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());
    const reconnect = () => {
      socket().drop();
      vi.advanceTimersByTime(1000);
      socket().open();
      socket().emit({ type: "ready", history: 0 });
    };
    const contents = (store: ChatStore) => store.getStream().messages.map((m) => m.content);

    it("gets the interrupted note when the next socket says ready", () => {
      const store = connected();
      socket().emit({ type: "ready", history: 0 });
      store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
      store.ask("q");
      reconnect();
      expect(contents(store)).toEqual(["q", interruptedNote]);
    });

    it("gets it once, when the next socket opens, from an engine that says no ready", () => {
      const store = connected();
      store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
      store.ask("q");
      socket().drop();
      vi.advanceTimersByTime(1000);
      socket().open();
      expect(contents(store)).toEqual(["q", interruptedNote]);
      socket().emit({ type: "ready", history: 2 });
      expect(contents(store)).toEqual(["q", interruptedNote]);
    });

    it("one asked while the socket was down goes out on the next one: no note", () => {
      const store = connected();
      socket().drop();
      store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
      store.ask("q");
      vi.advanceTimersByTime(1000);
      socket().open();
      expect(contents(store)).toEqual(["q"]);
      socket().emit({ type: "ready", history: 0 });
      expect(contents(store)).toEqual(["q"]);
      expect(socket().frames()).toEqual([{ type: "chat", text: "q" }]);
    });
  });

  describe("a confirmation and a socket that closes before its turn", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());
    const sentTokens = () =>
      FakeSocket.all.flatMap((s) =>
        s.frames().flatMap((m) => (m as { confirm_token?: string }).confirm_token ?? []),
      );

    const reconnect = () => {
      socket().drop();
      vi.advanceTimersByTime(1000);
      socket().open();
    };
    /** A confirmation for c1, sent on the socket that closes or queued while it is down. */
    function confirmAround(queued: boolean): ChatStore {
      const store = connected();
      socket().emit({ type: "tool_call", id: "c1", name: "notify", risk: "external", args: {} });
      socket().emit({ type: "confirmation", id: "c1", token: "T" });
      socket().emit({ type: "done", answer: "要发吗？", invocations: [] });
      if (!queued) expect(store.confirm("c1")).toBe("sent");
      socket().drop();
      if (queued) expect(store.confirm("c1")).toBe("sent");
      vi.advanceTimersByTime(1000);
      socket().open();
      return store;
    }

    it.each([
      { name: "sent on the socket that closed is released", queued: false, locked: {} },
      { name: "queued while it was down stays locked", queued: true, locked: { c1: "T" } },
    ])("when the next socket opens, and after its ready, one $name", ({ queued, locked }) => {
      const store = confirmAround(queued);
      expect(store.getConfirmed()).toEqual(locked);
      socket().emit({ type: "ready", history: 2 });
      expect(store.getConfirmed()).toEqual(locked);
      expect(store.confirm("c1")).toBe(queued ? "already-sent" : "sent");
      expect(sentTokens()).toEqual(queued ? ["T"] : ["T", "T"]);
    });

    it.each([
      { name: "an error", act: () => socket().emit({ type: "error", message: "确认令牌已过期" }) },
      {
        name: "a done outside a turn",
        act: () => socket().emit({ type: "done", answer: "", invocations: [] }),
      },
      {
        name: "a new token for the call",
        act: () => socket().emit({ type: "confirmation", id: "c1", token: "T2" }),
      },
      { name: "the next reconnection", act: reconnect },
      {
        name: "the end of the turn that answers it",
        act: () => {
          socket().emit({ type: "routed", domain: "trading" });
          socket().emit({ type: "done", answer: "已发送", invocations: [] });
        },
      },
    ])(
      "one delivered on the new socket, still locked after its ready, is released by $name",
      ({ act }) => {
        const store = confirmAround(true);
        socket().emit({ type: "ready", history: 2 });
        expect(store.getConfirmed()).toEqual({ c1: "T" });
        act();
        expect(store.getConfirmed()).toEqual({});
      },
    );
  });

  describe("an answer that the closing socket cut off", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("ends when the next socket opens, without waiting for the engine's ready", () => {
      const store = connected();
      socket().emit({ type: "ready", history: 0 });
      store.dispatchLocal({ type: "user_said", text: "q", refs: [] });
      store.ask("q");
      socket().emit({ type: "routed", domain: "trading" });
      socket().emit({ type: "token", text: "半" });
      socket().emit({ type: "tool_call", id: "c1", name: "quote", risk: "read", args: {} });
      socket().drop();
      vi.advanceTimersByTime(1000);
      socket().open();
      const { activeId, messages } = store.getStream();
      expect(activeId).toBeNull();
      expect(store.getLive()).toBeNull();
      expect(messages.map((m) => [m.content, m.streaming ?? false])).toEqual([
        ["q", false],
        ["半", false],
      ]);
      expect(messages[1]!.tool_calls.map((c) => c.status)).toEqual(["cancelled"]);
      const saved = JSON.parse(localStorage.getItem(chatLogKey(store.sid()))!);
      expect(saved.messages).toHaveLength(2);
    });
  });

  describe("a streaming answer", () => {
    /** Frames that come only when the test draws one. */
    function frames() {
      let waiting: (() => void) | null = null;
      const schedule: FrameScheduler = (fn) => {
        expect(waiting).toBeNull();
        waiting = fn;
        return () => {
          waiting = null;
        };
      };
      const draw = () => {
        const fn = waiting;
        waiting = null;
        fn?.();
      };
      return { schedule, draw, waiting: () => waiting !== null };
    }

    it("tells its listeners of pieces once a frame, and of anything else at once", () => {
      const frame = frames();
      const store = connected(frame.schedule);
      const heard = vi.fn();
      store.subscribe(heard);
      socket().emit({ type: "token", text: "一" });
      expect(heard).toHaveBeenCalledTimes(1); // the turn started
      for (const text of ["二", "三", "四"]) socket().emit({ type: "token", text });
      expect(heard).toHaveBeenCalledTimes(1);
      // Read at any time, the state already holds every piece.
      expect(store.getStream().messages.at(-1)?.content).toBe("一二三四");
      frame.draw();
      expect(heard).toHaveBeenCalledTimes(2);
      frame.draw();
      expect(heard).toHaveBeenCalledTimes(2);

      socket().emit({ type: "token", text: "五" });
      socket().emit({ type: "tool_call", id: "c1", name: "quote", risk: "read", args: {} });
      expect(heard).toHaveBeenCalledTimes(3);
      expect(frame.waiting()).toBe(false);
      socket().emit({ type: "token", text: "六" });
      socket().emit({ type: "done", answer: "", invocations: [] });
      expect(heard).toHaveBeenCalledTimes(4);
      expect(frame.waiting()).toBe(false);
    });

    /** The live pieces, when there are any, spell the active message's content. */
    const liveMatches = (store: ChatStore) => {
      const live = store.getLive();
      const { activeId, messages } = store.getStream();
      if (!live) return true;
      return live.id === activeId && sourceText(live.text) === messages.at(-1)?.content;
    };

    it.each([
      {
        name: "tokens after a routing",
        events: [{ type: "routed", domain: "research" }, "ab", "cd", "", "ef"],
        live: "abcdef",
      },
      { name: "tokens without a routing", events: ["ab", "cd"], live: "abcd" },
      {
        name: "a tool call between the tokens",
        events: ["ab", { type: "tool_call", id: "c", name: "q", risk: "read" }, "cd"],
        live: "abcd",
      },
      {
        name: "a second routing in one turn",
        events: ["ab", { type: "routed", domain: "trading" }, "cd"],
        live: "cd",
      },
      {
        name: "a routing that has no text yet",
        events: ["ab", { type: "routed", domain: "trading" }],
        live: null,
      },
      { name: "a turn that ended", events: ["ab", { type: "cancelled" }], live: null },
      {
        name: "a turn that ended, then a new one",
        events: ["ab", { type: "done", answer: "abc", invocations: [] }, "x"],
        live: "x",
      },
    ])("keeps the pieces of $name", ({ events, live }) => {
      const store = connected(frames().schedule);
      for (const e of events) {
        socket().emit(typeof e === "string" ? { type: "token", text: e } : e);
        expect(liveMatches(store)).toBe(true);
      }
      const now = store.getLive();
      expect(now && sourceText(now.text)).toBe(live);
    });

    it("drops the pieces with the session", () => {
      const store = connected(frames().schedule);
      socket().emit({ type: "token", text: "ab" });
      store.forget(store.sid());
      expect(store.getLive()).toBeNull();
    });
  });
});
