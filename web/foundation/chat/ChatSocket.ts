import { wsUrl } from "../connection";
import type { ChatConnState, HistoryTurn, ServerChatEvent } from "./chatTypes";

export const reconnectCapMs = 15000;
const reconnectBaseMs = 800;
// WebSocket.readyState values; read as numbers so a replaced WebSocket class still compares.
const CONNECTING = 0;
const OPEN = 1;

export const chatSocketUrl = (sessionId: string): string =>
  wsUrl(`/ws/workbench/chat?session=${encodeURIComponent(sessionId)}`);

/** Randomised so that many clients dropped together do not come back in step. */
export function reconnectDelay(attempt: number, random: number = Math.random()): number {
  const d = Math.min(reconnectCapMs, reconnectBaseMs * 2 ** attempt);
  return d / 2 + (random * d) / 2;
}

export interface AskOptions {
  confirmToken?: string;
  history?: readonly HistoryTurn[];
  research?: string;
}

export interface ChatSocketOptions {
  sessionId: string;
  onEvent: (event: ServerChatEvent) => void;
  onState: (state: ChatConnState) => void;
}

export function parseChatFrame(data: unknown): ServerChatEvent | null {
  let value: unknown;
  try {
    value = JSON.parse(String(data));
  } catch {
    console.warn("[chat] 收到无法解析的消息：", data);
    return null;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value) || !("type" in value)) {
    console.warn("[chat] 收到没有 type 的消息：", value);
    return null;
  }
  return value as ServerChatEvent;
}

/** One chat session's socket: queues while down and reconnects forever until closed. */
export class ChatSocket {
  ws: WebSocket | null = null;
  disposed = false;
  attempt = 0;
  timer: ReturnType<typeof setTimeout> | null = null;
  pending: string[] = [];
  /** How many sockets have opened; a message goes out on the socket of its number. */
  opens = 0;

  constructor(private readonly options: ChatSocketOptions) {}

  connect(): void {
    if (this.disposed) return;
    const state = this.ws?.readyState;
    if (state === OPEN || state === CONNECTING) return;
    this.options.onState("connecting");
    let ws: WebSocket;
    try {
      ws = new WebSocket(chatSocketUrl(this.options.sessionId));
    } catch {
      this.ws = null;
      this.scheduleReconnect();
      return;
    }
    this.ws = ws;
    // A socket this transport has replaced or closed for good must not touch its state.
    const current = () => !this.disposed && this.ws === ws;
    ws.onopen = () => {
      if (!current()) return;
      this.attempt = 0;
      this.opens += 1;
      this.options.onState("open");
      const queued = this.pending;
      this.pending = [];
      for (const message of queued) ws.send(message);
    };
    ws.onmessage = (e: MessageEvent) => {
      if (!current()) return;
      const event = parseChatFrame(e.data);
      if (event) this.options.onEvent(event);
    };
    ws.onclose = () => {
      if (!current()) return;
      this.ws = null;
      this.options.onState("closed");
      this.scheduleReconnect();
    };
  }

  /** The number of the socket the message goes out on: this one, or the next to open. */
  raw(message: object): number {
    if (this.disposed) return this.opens;
    const text = JSON.stringify(message);
    if (this.ws?.readyState === OPEN) {
      this.ws.send(text);
      return this.opens;
    }
    this.pending.push(text);
    this.connect();
    return this.opens + 1;
  }

  ask(text: string, options: AskOptions = {}): number {
    const message: Record<string, unknown> = { type: "chat", text };
    if (options.confirmToken) message.confirm_token = options.confirmToken;
    if (options.history?.length) message.history = options.history;
    if (options.research) message.research = options.research;
    return this.raw(message);
  }

  cancel(): void {
    this.raw({ type: "cancel" });
  }

  close(): void {
    this.disposed = true;
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.pending = [];
    const ws = this.ws;
    this.ws = null;
    ws?.close();
  }

  private scheduleReconnect(): void {
    if (this.disposed || this.timer) return;
    const wait = reconnectDelay(this.attempt);
    this.attempt += 1;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.connect();
    }, wait);
  }
}
