import { ChatSocket, parseChatFrame, reconnectDelay } from "./ChatSocket";
import type { ChatConnState, ServerChatEvent } from "./chatTypes";
import { FakeSocket } from "./fakeSocket";

const latest = () => FakeSocket.latest();

function setup() {
  const events: ServerChatEvent[] = [];
  const states: ChatConnState[] = [];
  const socket = new ChatSocket({
    sessionId: "web-a b",
    onEvent: (e) => events.push(e),
    onState: (s) => states.push(s),
  });
  return { socket, events, states };
}

beforeEach(() => {
  FakeSocket.all = [];
  vi.stubGlobal("WebSocket", FakeSocket);
  vi.useFakeTimers();
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("ChatSocket", () => {
  it("opens the session's socket on the engine with the token", () => {
    localStorage.setItem("desk.apiBase", "https://engine.example");
    localStorage.setItem("desk.token", "t k");
    setup().socket.connect();
    expect(latest().url).toBe(
      "wss://engine.example/ws/workbench/chat?session=web-a%20b&token=t%20k",
    );
  });

  it("sends what was queued while down first, in order, after the next open", () => {
    const { socket, states } = setup();
    socket.connect();
    latest().open();
    latest().drop();
    socket.ask("一");
    socket.ask("二", { history: [{ role: "user", content: "q" }], research: "deep" });
    socket.cancel();
    vi.runOnlyPendingTimers();
    const next = latest();
    expect(FakeSocket.all).toHaveLength(2);
    next.open();
    socket.ask("三", { history: [] });
    expect(next.frames()).toEqual([
      { type: "chat", text: "一" },
      { type: "chat", text: "二", history: [{ role: "user", content: "q" }], research: "deep" },
      { type: "cancel" },
      { type: "chat", text: "三" },
    ]);
    expect(states).toEqual(["connecting", "open", "closed", "connecting", "open"]);
  });

  it("sends a confirmation with an empty question and its token", () => {
    const { socket } = setup();
    socket.connect();
    latest().open();
    socket.ask("", { confirmToken: "tok" });
    expect(latest().frames()[0]).toEqual({ type: "chat", text: "", confirm_token: "tok" });
  });

  it("waits within the growing, capped bounds and starts again after an open", () => {
    const timeouts = vi.spyOn(globalThis, "setTimeout");
    const { socket } = setup();
    socket.connect();
    const bounds = [400, 800, 1600, 3200, 6400, 7500, 7500];
    for (const low of bounds) {
      latest().drop();
      const wait = timeouts.mock.calls.at(-1)![1]!;
      expect(wait).toBeGreaterThanOrEqual(low);
      expect(wait).toBeLessThan(Math.min(low * 2, 15000));
      vi.runOnlyPendingTimers();
    }
    latest().open();
    latest().drop();
    expect(timeouts.mock.calls.at(-1)![1]).toBeLessThan(800);
  });

  it.each([
    [0, 0, 400],
    [0, 0.999, 799.6],
    [5, 0, 7500],
    [20, 0.5, 11250],
  ])("reconnectDelay(%i, %f) is %f", (attempt, r, want) => {
    expect(reconnectDelay(attempt, r)).toBeCloseTo(want);
  });

  it("ignores a socket it has replaced or closed for good", () => {
    const { socket, events, states } = setup();
    socket.connect();
    const old = latest();
    old.drop();
    vi.runOnlyPendingTimers();
    old.onmessage?.({ data: '{"type":"token","text":"stale"}' });
    old.onopen?.();
    socket.close();
    latest().onclose?.();
    vi.runAllTimers();
    expect(events).toEqual([]);
    expect(states).toEqual(["connecting", "closed", "connecting"]);
    expect(FakeSocket.all).toHaveLength(2);
  });

  it("connect does nothing while a socket is open or connecting", () => {
    const { socket } = setup();
    socket.connect();
    socket.connect();
    latest().open();
    socket.connect();
    expect(FakeSocket.all).toHaveLength(1);
  });
});

describe("parseChatFrame", () => {
  it.each([
    ["not json", "<html>", "[chat] 收到无法解析的消息："],
    ["an array", "[1]", "[chat] 收到没有 type 的消息："],
    ["no type", '{"text":"x"}', "[chat] 收到没有 type 的消息："],
    ["a number", "5", "[chat] 收到没有 type 的消息："],
  ])("drops %s with a warning", (_name, data, warning) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(parseChatFrame(data)).toBeNull();
    expect(warn).toHaveBeenCalledWith(warning, expect.anything());
    warn.mockRestore();
  });

  it("passes an object with a type as it is", () => {
    expect(parseChatFrame('{"type":"token","text":"a","x":1}')).toEqual({
      type: "token",
      text: "a",
      x: 1,
    });
  });
});
