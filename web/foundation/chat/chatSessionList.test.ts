import type { Outcome } from "../connection";
import type { ChatSessionsReply } from "../replies";
import { chatLogKey } from "./chatLog";

const engine = vi.hoisted(() => ({
  chatSessions: vi.fn(),
  saveChatSession: vi.fn(),
  deleteChatSession: vi.fn(),
}));
vi.mock("../api", () => ({ api: engine }));

const { ChatSessionList, formatBytes, localChatBudgetBytes, mergeSessionRows } =
  await import("./chatSessionList");
const { chatStore } = await import("./chatStore");

const noAnswer: Outcome<null> = {
  ok: false,
  failure: { kind: "down", message: "Failed to fetch", status: null },
};

const summary = (title: string, msg_count: number, updated_at: number) => ({
  title,
  msg_count,
  updated_at,
});
const logOf = (question: string, updated_at = 100) =>
  JSON.stringify({
    v: 1,
    updated_at,
    messages: [
      { id: "u", role: "user", content: question, refs: [], tool_calls: [], created_at: 1 },
      { id: "a", role: "assistant", content: "答", refs: [], tool_calls: [], created_at: 2 },
    ],
    tokens: {},
  });

beforeEach(() => {
  localStorage.clear();
  vi.resetAllMocks();
});

describe("mergeSessionRows", () => {
  const summaries: Record<string, ReturnType<typeof summary>> = {
    both: summary("本机标题", 4, 50),
    mine: summary("只在本机", 2, 70),
    empty: summary("", 0, 90),
  };
  const reply: ChatSessionsReply = {
    sessions: [
      { id: "both", title: "", updated_at: 0, msg_count: 0, device: "pc" },
      { id: "phone", title: "手机上的", updated_at: 60, msg_count: 3, device: "mobile" },
      { id: "bare", title: "", updated_at: 50, msg_count: 0, device: "pad" },
    ],
    count: 9,
  };

  it("fills engine rows from local logs, adds local-only logs, newest first", () => {
    const rows = mergeSessionRows(reply, ["both", "mine", "empty"], (id) => summaries[id] ?? null);
    expect(rows.map((r) => [r.id, r.title, r.updated_at, r.msg_count, r.device, r.local])).toEqual([
      ["mine", "只在本机", 70, 2, "pc", true],
      ["phone", "手机上的", 60, 3, "mobile", false],
      ["bare", "", 50, 0, "pad", false],
      ["both", "本机标题", 50, 4, "pc", true],
    ]);
  });

  it("a session the engine lists twice is one row, as first listed", () => {
    const twice: ChatSessionsReply = {
      sessions: [
        { id: "phone", title: "先", updated_at: 60, msg_count: 3, device: "mobile" },
        { id: "phone", title: "后", updated_at: 80, msg_count: 5, device: "mobile" },
      ],
      count: 2,
    };
    const rows = mergeSessionRows(twice, [], () => null);
    expect(rows.map((r) => [r.id, r.title])).toEqual([["phone", "先"]]);
  });

  it("offline lists only the counted local logs", () => {
    const rows = mergeSessionRows(null, ["both", "empty"], (id) => summaries[id] ?? null);
    expect(rows.map((r) => r.id)).toEqual(["both"]);
  });
});

describe("formatBytes", () => {
  it.each([
    [0, "0 KB"],
    [1536, "2 KB"],
    [localChatBudgetBytes, "5.0 MB"],
    [4.5 * 1024 * 1024, "4.5 MB"],
  ])("%i → %s", (bytes, want) => expect(formatBytes(bytes)).toBe(want));
});

describe("ChatSessionList", () => {
  it("refresh marks an unreachable engine offline and counts the rows", async () => {
    localStorage.setItem(chatLogKey("s1"), logOf("你好"));
    engine.chatSessions.mockResolvedValue(null);
    const list = new ChatSessionList();
    await list.refresh();
    expect(list.getState()).toMatchObject({ offline: true, total: 1, loading: false });
    expect(list.getState().bytes).toBeGreaterThan(0);
  });

  it("a failed delete brings the whole list back", async () => {
    engine.chatSessions.mockResolvedValue({
      sessions: [{ id: "x", title: "t", updated_at: 1, msg_count: 2, device: "pc" }],
      count: 1,
    });
    const list = new ChatSessionList();
    await list.refresh();
    const before = list.getState();
    let answer!: (sent: Outcome<null>) => void;
    engine.deleteChatSession.mockReturnValue(new Promise((r) => (answer = r)));
    const removing = list.remove("x");
    expect(list.getState().rows).toEqual([]);
    answer(noAnswer);
    expect(await removing).toEqual(noAnswer.ok ? null : noAnswer.failure);
    expect(list.getState()).toBe(before);
  });

  const listing = (...ids: string[]) => ({
    sessions: ids.map((id) => ({ id, title: "t", updated_at: 1, msg_count: 2, device: "pc" })),
    count: ids.length,
  });
  const refused = (status: number): Outcome<null> => ({
    ok: false,
    failure: { kind: "refused", status, message: `${status}`, error: null },
  });
  const deleted: Outcome<null> = { ok: true, data: null };

  /** "x" and "y" listed, then a refresh and a delete of "x" both on their way, unanswered. */
  async function refreshWhileDeleting() {
    localStorage.setItem(chatLogKey("x"), logOf("q"));
    engine.chatSessions.mockResolvedValue(listing("x", "y"));
    const list = new ChatSessionList();
    await list.refresh();
    let listed!: (reply: ChatSessionsReply | null) => void;
    engine.chatSessions.mockReturnValue(new Promise((r) => (listed = r)));
    const refreshing = list.refresh();
    let answer!: (sent: Outcome<null>) => void;
    engine.deleteChatSession.mockReturnValue(new Promise((r) => (answer = r)));
    const removing = list.remove("x");
    return { list, listed, refreshing, answer, removing };
  }

  it("a delete that fails after a refresh has landed keeps that refresh and puts the row back", async () => {
    const { list, listed, refreshing, answer, removing } = await refreshWhileDeleting();
    listed(null);
    await refreshing;
    answer(noAnswer);
    await removing;
    expect(list.getState()).toMatchObject({ loading: false, offline: true });
    expect(list.getState().rows.map((r) => r.id)).toEqual(["x"]);
  });

  it.each([
    { name: "before the engine answers the delete", landsFirst: true },
    { name: "after the engine answers the delete", landsFirst: false },
  ])(
    "a list read before a delete went through, landing $name, does not bring the row back",
    async ({ landsFirst }) => {
      const { list, listed, refreshing, answer, removing } = await refreshWhileDeleting();
      if (landsFirst) {
        listed(listing("x", "y"));
        await refreshing;
      }
      answer(deleted);
      await removing;
      listed(listing("x", "y"));
      await refreshing;
      expect(list.getState().rows.map((r) => r.id)).toEqual(["y"]);
    },
  );

  it.each([
    {
      name: "deleted by the engine",
      list: listing("gone"),
      engineSays: deleted,
      asks: true,
      want: null,
    },
    {
      name: "unknown to the engine (404)",
      list: listing("gone"),
      engineSays: refused(404),
      asks: true,
      want: null,
    },
    {
      name: "engine list unreadable, then deleted",
      list: null,
      engineSays: deleted,
      asks: true,
      want: null,
    },
    {
      name: "never registered: not in the engine's list",
      list: listing("other"),
      engineSays: noAnswer,
      asks: false,
      want: null,
    },
    { name: "engine unreachable", list: null, engineSays: noAnswer, asks: true, want: "down" },
    {
      name: "engine refuses",
      list: listing("gone"),
      engineSays: refused(403),
      asks: true,
      want: "refused",
    },
  ])("delete of a local session: $name", async ({ list: reply, engineSays, asks, want }) => {
    localStorage.setItem(chatLogKey("gone"), logOf("q"));
    engine.chatSessions.mockResolvedValue(reply);
    engine.deleteChatSession.mockResolvedValue(engineSays);
    const list = new ChatSessionList();
    await list.refresh();
    expect((await list.remove("gone"))?.kind ?? null).toBe(want);
    expect(engine.deleteChatSession).toHaveBeenCalledTimes(asks ? 1 : 0);
    const removed = want === null;
    expect(localStorage.getItem(chatLogKey("gone")) === null).toBe(removed);
    expect(list.getState().rows.some((r) => r.id === "gone")).toBe(!removed);
  });

  it.each(["", ".", ".."])(
    "a session listed with the id %j is deleted on this computer only: its address names no session",
    async (id) => {
      engine.chatSessions.mockResolvedValue(listing(id, "y"));
      engine.deleteChatSession.mockResolvedValue(deleted);
      const list = new ChatSessionList();
      await list.refresh();
      await list.remove(id);
      expect(engine.deleteChatSession).not.toHaveBeenCalled();
    },
  );

  it("a session deleted while its registration is on its way does not come back", async () => {
    const held = new Set<string>();
    let saved = () => {};
    engine.chatSessions.mockImplementation(async () => listing(...held));
    engine.saveChatSession.mockImplementation(
      (info: { id: string }) =>
        new Promise((r) => {
          saved = () => {
            held.add(info.id);
            r(deleted);
          };
        }),
    );
    engine.deleteChatSession.mockImplementation(async (id: string) =>
      held.delete(id) ? deleted : refused(404),
    );
    localStorage.setItem(chatLogKey("x"), logOf("q"));
    const list = new ChatSessionList();
    await list.refresh();
    const registering = list.register("x", "改过的标题", 2);
    const removing = list.remove("x");
    saved();
    await Promise.all([registering, removing]);
    await list.refresh();
    expect(held.has("x")).toBe(false);
    expect(list.getState().rows.map((r) => r.id)).toEqual([]);
  });

  it("registers once per id, count and title, only after the first refresh", async () => {
    engine.chatSessions.mockResolvedValue({ sessions: [], count: 0 });
    engine.saveChatSession.mockResolvedValue(noAnswer);
    const list = new ChatSessionList();
    await list.register("s", "标题", 2);
    expect(engine.saveChatSession).not.toHaveBeenCalled();
    await list.refresh();
    await Promise.all([
      list.register("s", "标题", 2),
      list.register("s", "标题", 2),
      list.register("s", "", 2),
    ]);
    expect(engine.saveChatSession).toHaveBeenCalledTimes(1);
    expect(engine.saveChatSession).toHaveBeenCalledWith({
      id: "s",
      title: "标题",
      msg_count: 2,
      device: "pc",
    });
    await list.register("s", "标题", 2);
    expect(engine.saveChatSession).toHaveBeenCalledTimes(2);
  });

  it("attach registers the open session when a turn has finished", async () => {
    engine.chatSessions.mockResolvedValue({ sessions: [], count: 0 });
    engine.saveChatSession.mockResolvedValue(noAnswer);
    const list = new ChatSessionList();
    await list.refresh();
    const stop = list.attach();
    chatStore.dispatchLocal({ type: "user_said", text: "  第一个  问题 ", refs: [] });
    stop();
    expect(engine.saveChatSession).toHaveBeenCalledWith({
      id: chatStore.sid(),
      title: "第一个 问题",
      msg_count: 1,
      device: "pc",
    });
  });
});
