// The engine's chat WebSocket for browser tests: plays scripted turns, can drop or refuse
// sockets, sends malformed frames and records every message the page sent.

import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";
import type { FakeEngine } from "./server";

/** One step of a scripted answer. */
export type ChatStep =
  | { frame: Record<string, unknown> }
  /** Sent as it is: text that is not JSON, or JSON without a type. */
  | { raw: string }
  | { wait: number }
  /** Hold the rest of the turn until the test lets it go, to look at the page in between. */
  | { until: Promise<unknown> }
  /** Close the socket here, as an engine that goes away in the middle of a turn. */
  | { close: true };

export interface ChatSent {
  session: string;
  message: Record<string, unknown>;
}

export interface ChatConnection {
  session: string;
  token: string | null;
}

export type ChatScript = (message: Record<string, unknown>, session: string) => ChatStep[];

export interface FakeChat {
  /** Every message the page sent, in arrival order. */
  sent: ChatSent[];
  /** Every socket the page opened, in order. */
  connections: ChatConnection[];
  /** Refuse new sockets (the page keeps reconnecting). */
  refuse: boolean;
  /** Played when a socket opens. */
  onOpen: (session: string) => ChatStep[];
  /** Played for each message the page sends, one after the other per socket. */
  reply: ChatScript;
  /** Plays steps on every open socket. */
  play(steps: ChatStep[]): Promise<void>;
  /** Closes every open socket. */
  drop(): void;
  openSockets(): number;
  /** The page's "chat" messages, without the cancels. */
  questions(): Record<string, unknown>[];
  reset(): void;
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

export const frames = {
  ready: (extra: Record<string, unknown> = {}): ChatStep => ({
    frame: { type: "ready", history: 0, llm: { configured: true, missing_env: [] }, ...extra },
  }),
  routed: (domain = "trading"): ChatStep => ({ frame: { type: "routed", domain } }),
  tokens: (text: string, size = 2, wait = 0): ChatStep[] => {
    const steps: ChatStep[] = [];
    for (let i = 0; i < text.length; i += size) {
      steps.push({ frame: { type: "token", text: text.slice(i, i + size) } });
      if (wait) steps.push({ wait });
    }
    return steps;
  },
  toolCall: (
    id: string,
    name: string,
    risk: string,
    args: Record<string, unknown> = {},
  ): ChatStep => ({
    frame: { type: "tool_call", id, name, risk, args },
  }),
  toolResult: (
    id: string,
    ok: boolean,
    data: unknown = null,
    extra: Record<string, unknown> = {},
  ): ChatStep => ({
    frame: {
      type: "tool_result",
      id,
      ok,
      refused: false,
      data,
      error: null,
      duration_ms: 12,
      ...extra,
    },
  }),
  blocked: (id: string, reason: string): ChatStep => ({ frame: { type: "blocked", id, reason } }),
  confirmation: (id: string, token: string): ChatStep => ({
    frame: { type: "confirmation", id, token },
  }),
  done: (answer: string, extra: Record<string, unknown> = {}): ChatStep => ({
    frame: { type: "done", answer, invocations: [], ...extra },
  }),
  cancelled: (): ChatStep => ({ frame: { type: "cancelled" } }),
  error: (message: string): ChatStep => ({ frame: { type: "error", message } }),
};

/** A short complete answer to any question. */
export const echoTurn: ChatScript = (message) => {
  if (message.type !== "chat") return message.type === "cancel" ? [frames.cancelled()] : [];
  const answer = `收到：${String(message.text ?? "")}`;
  return [frames.routed(), ...frames.tokens(answer, 4), frames.done(answer)];
};

const defaults = () => ({
  onOpen: (): ChatStep[] => [frames.ready()],
  reply: echoTurn,
});

export function attachChat(engine: FakeEngine): FakeChat {
  const wss = new WebSocketServer({ noServer: true });
  const open = new Set<WebSocket>();
  const queues = new WeakMap<WebSocket, Promise<void>>();

  async function playOn(ws: WebSocket, steps: ChatStep[]): Promise<void> {
    for (const step of steps) {
      if (ws.readyState !== ws.OPEN) return;
      if ("wait" in step) await pause(step.wait);
      else if ("until" in step) await step.until;
      else if ("close" in step) ws.close();
      else ws.send("raw" in step ? step.raw : JSON.stringify(step.frame));
    }
  }

  const enqueue = (ws: WebSocket, steps: () => ChatStep[]) => {
    const next = (queues.get(ws) ?? Promise.resolve()).then(() => playOn(ws, steps()));
    queues.set(ws, next);
    return next;
  };

  const chat: FakeChat = {
    sent: [],
    connections: [],
    refuse: false,
    ...defaults(),
    async play(steps) {
      await Promise.all([...open].map((ws) => enqueue(ws, () => steps)));
    },
    drop() {
      for (const ws of open) ws.terminate();
      open.clear();
    },
    openSockets: () => open.size,
    questions: () => chat.sent.map((s) => s.message).filter((m) => m.type === "chat"),
    reset() {
      chat.drop();
      chat.sent.length = 0;
      chat.connections.length = 0;
      chat.refuse = false;
      Object.assign(chat, defaults());
    },
  };

  engine.server.on("upgrade", (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const url = new URL(req.url ?? "/", "http://fake");
    if (url.pathname !== "/ws/workbench/chat" || chat.refuse) {
      socket.destroy();
      return;
    }
    const session = url.searchParams.get("session") ?? "";
    wss.handleUpgrade(req, socket, head, (ws) => {
      open.add(ws);
      chat.connections.push({ session, token: url.searchParams.get("token") });
      ws.on("close", () => open.delete(ws));
      ws.on("message", (data) => {
        let message: Record<string, unknown>;
        try {
          message = JSON.parse(String(data)) as Record<string, unknown>;
        } catch {
          message = { unparsed: String(data) };
        }
        chat.sent.push({ session, message });
        void enqueue(ws, () => chat.reply(message, session));
      });
      void enqueue(ws, () => chat.onOpen(session));
    });
  });

  return chat;
}
