import { useSyncExternalStore } from "react";
import { newChatSessionId } from "./chatIds";
import {
  loadChatSessionId,
  removeChatLog,
  restoreChatLog,
  saveChatLog,
  storeChatSessionId,
} from "./chatLog";
import { chatReducer } from "./chatReducer";
import { ChatSocket, type AskOptions } from "./ChatSocket";
import type { ChatConnState, ChatEvent, ChatState, LlmStatus } from "./chatTypes";
import { emptyChatState, localChatEventTypes } from "./chatTypes";
import { StreamBuffer, type StreamedText } from "./streamText";

/** A new session id, stored as the current one. */
export function freshChatSessionId(): string {
  const id = newChatSessionId();
  storeChatSessionId(id);
  return id;
}

function parseLlm(value: unknown): LlmStatus | null {
  if (typeof value !== "object" || value === null) return null;
  const { configured, missing_env } = value as Record<string, unknown>;
  return {
    configured: configured !== false,
    missing_env: Array.isArray(missing_env)
      ? missing_env.filter((v): v is string => typeof v === "string")
      : [],
  };
}

export type ConfirmOutcome = "sent" | "no-token" | "already-sent";

/** The answer being streamed: the active message's text, as the pieces it came in. */
export interface LiveAnswer {
  id: string;
  text: StreamedText;
}

/** Runs `fn` once before the next frame is drawn; returns the function that calls it off. */
export type FrameScheduler = (fn: () => void) => () => void;

const nextFrame: FrameScheduler = (fn) => {
  const id = requestAnimationFrame(fn);
  return () => cancelAnimationFrame(id);
};

const tokenText = (event: ChatEvent): string =>
  "text" in event && typeof event.text === "string" ? event.text : "";

interface SentConfirmation {
  token: string;
  /** The turn taken as its answer has started. */
  answered: boolean;
  /** The number of the socket it went out on (ChatSocket `opens`). */
  on: number;
}

export class ChatStore {
  private state: ChatState;
  private conn: ChatConnState = "connecting";
  private llm: LlmStatus | null = null;
  private id: string;
  private transport: ChatSocket | null = null;
  /** Confirmations sent, by call id. */
  private sent = new Map<string, SentConfirmation>();
  private confirmed: Readonly<Record<string, string>> = {};
  private readonly listeners = new Set<() => void>();
  /** The number of the socket the last question went out on (ChatSocket `opens`). */
  private askedOn: number | null = null;
  private live: LiveAnswer | null = null;
  /** Calls off the change notice waiting for the next frame. */
  private pending: (() => void) | null = null;

  /**
   * `frame`: when the listeners hear of streamed pieces. Pieces can come many times a frame;
   * each one told at once would render, and lay out, a frame nobody sees.
   */
  constructor(private readonly frame: FrameScheduler = nextFrame) {
    this.id = loadChatSessionId();
    this.state = restoreChatLog(this.id) ?? emptyChatState;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getStream = (): ChatState => this.state;
  getConn = (): ChatConnState => this.conn;
  getLlm = (): LlmStatus | null => this.llm;
  sid = (): string => this.id;
  /** Call id → the confirmation token already sent for it. */
  getConfirmed = (): Readonly<Record<string, string>> => this.confirmed;
  /** The streaming answer, or null between turns. Its text is the active message's content. */
  getLive = (): LiveAnswer | null => this.live;

  dispatch = (event: ChatEvent): void => {
    const before = this.state.activeId;
    this.state = chatReducer(this.state, event);
    this.trackConfirmations(event.type, before !== null, this.state.activeId !== null);
    // The log is written only between turns: never once per streamed piece.
    if (!this.state.activeId) saveChatLog(this.id, this.state);
    this.followLive(event);
    // A piece that only adds to the answer under way waits for the next frame; anything else
    // (a turn starting or ending, a tool call) is told at once, with any piece still waiting.
    if (event.type === "token" && before !== null && before === this.state.activeId) {
      this.emitSoon();
    } else {
      this.emit();
    }
  };

  dispatchLocal = this.dispatch;

  ensureConnected = (): void => {
    this.connection();
  };

  /** The store's transport, created and connected when there is none. */
  private connection(): ChatSocket {
    if (this.transport) return this.transport;
    const transport = new ChatSocket({
      sessionId: this.id,
      onEvent: (event) => {
        // A frame named like the page's own events would speak for the user: a question never
        // asked, a refusal never given.
        if (localChatEventTypes.has(event.type)) return;
        if (event.type !== "ready") {
          this.dispatch(event);
          return;
        }
        this.llm = parseLlm(event.llm);
        this.settleLostSocket(transport.opens, event);
      },
      onState: (state) => {
        this.conn = state;
        if (state !== "open") {
          this.emit();
          return;
        }
        // No more of an answer begun on a closed socket can come, and an engine that never
        // says "ready" on the new one would otherwise leave the turn, and the composer's
        // 停止, in place for good; nor would the question it took with it get its note.
        const end = this.state.activeId ? { type: "local_reopened" as const } : null;
        if (!this.settleLostSocket(transport.opens, end)) this.emit();
      },
    });
    this.transport = transport;
    transport.connect();
    return transport;
  }

  /**
   * What the sockets before the one numbered `opens` took with them, settled when it opens and
   * again on its "ready": their confirmations are released, the turn is ended by `end` (when
   * given), and a question they lost gets its note. True when that note was added.
   */
  private settleLostSocket(opens: number, end: ChatEvent | null): boolean {
    this.releaseLostConfirmations(opens);
    if (end) this.dispatch(end);
    return this.noteLostQuestion(opens);
  }

  /**
   * A question that went out on an earlier socket got no answer before it closed; one queued
   * for the socket numbered `opens` is still to be answered. The note follows only a question
   * still waiting, so the "ready" after an open adds no second one.
   */
  private noteLostQuestion(opens: number): boolean {
    if (this.askedOn !== null && this.askedOn >= opens) return false;
    this.dispatch({ type: "local_interrupted" });
    return true;
  }

  ask = (text: string, options?: AskOptions): void => {
    if (!this.transport) return;
    const on = this.transport.ask(text, options);
    if (text) this.askedOn = on;
  };

  /**
   * Sends the stored token of an external call at most once: the action behind it may be
   * irreversible, so a second click while the engine has not answered must not repeat it.
   * A page that shows a restored call without having asked anything opens the socket here.
   */
  confirm = (callId: string): ConfirmOutcome => {
    const token = this.state.tokens[callId];
    if (!token) return "no-token";
    if (this.sent.get(callId)?.token === token) return "already-sent";
    const transport = this.connection();
    // Locked before it goes out: a listener told of the socket connecting meanwhile may confirm
    // again. Its socket number is known once it has been handed over.
    const entry: SentConfirmation = { token, answered: false, on: transport.opens };
    this.sent.set(callId, entry);
    this.publishConfirmations();
    entry.on = transport.ask("", { confirmToken: token });
    this.emit();
    return "sent";
  };

  /**
   * A confirmation stays locked until the turn that answers it has ended, or until it is
   * clear that no turn will: an error, a reconnection, a "done" or "cancelled" outside a turn,
   * or the call's token gone or replaced. Locked for good, the card could be neither retried
   * nor refused. A "ready" is no such sign: it follows the opening of a socket that may have just
   * carried a queued confirmation, whose turn is still to come (see releaseLostConfirmations).
   */
  private trackConfirmations(type: string, wasActive: boolean, isActive: boolean): void {
    if (!this.sent.size) return;
    const noTurnFollows =
      type === "error" || ((type === "done" || type === "cancelled") && !wasActive);
    // A turn answers one confirmation: the engine takes them in the order they went out, so
    // the earliest still waiting for its turn. A second one sent before the first's turn must
    // stay locked until a turn of its own has ended.
    if (isActive && !wasActive) {
      const first = [...this.sent.values()].find((e) => !e.answered);
      if (first) first.answered = true;
    }
    let changed = false;
    for (const [id, entry] of this.sent) {
      const ended = wasActive && !isActive && entry.answered;
      if (ended || noTurnFollows || this.state.tokens[id] !== entry.token) {
        this.sent.delete(id);
        changed = true;
      }
    }
    if (changed) this.publishConfirmations();
  }

  /**
   * A confirmation that went out on a socket before the one numbered `opens` and whose turn
   * has not ended will not be answered: a turn begun on that socket ended with it, and one not
   * begun can no longer come.
   * Released here when a socket opens, so that the call can be confirmed again or refused after
   * an engine that says no "ready" on reconnecting, and on the "ready". One queued for this
   * socket stays locked until its turn: released by the "ready" that follows it out, it could
   * be sent a second time before the engine has begun to act on the first.
   */
  private releaseLostConfirmations(opens: number): void {
    let changed = false;
    for (const [id, entry] of this.sent) {
      if (entry.on < opens) {
        this.sent.delete(id);
        changed = true;
      }
    }
    if (changed) this.publishConfirmations();
  }

  /**
   * Keeps the streaming answer's pieces beside the message: the message's content is one
   * string grown piece by piece, which a view could only read whole.
   */
  private followLive(event: ChatEvent): void {
    const id = this.state.activeId;
    const piece = event.type === "token" ? tokenText(event) : "";
    if (!id) {
      this.live = null;
    } else if (this.live?.id === id) {
      if (piece) {
        const { buffer } = this.live.text;
        buffer.append(piece);
        this.live = { id, text: { buffer, length: buffer.length } };
      }
    } else if (piece) {
      // A new answer: its content is this first piece (or a little more), read once.
      const buffer = new StreamBuffer();
      buffer.append(this.state.messages.findLast((m) => m.id === id)?.content ?? "");
      this.live = { id, text: { buffer, length: buffer.length } };
    } else {
      this.live = null;
    }
  }

  private publishConfirmations(): void {
    this.confirmed = Object.fromEntries([...this.sent].map(([id, e]) => [id, e.token]));
  }

  cancel = (): void => {
    this.transport?.cancel();
  };

  newChat = (): void => {
    if (this.state.activeId) return;
    this.open(freshChatSessionId(), emptyChatState);
  };

  switchTo = (id: string): boolean => {
    if (!id || id === this.id || this.state.activeId) return false;
    // Stored only once its log has been read back, so a log that cannot be read is never the
    // one every later load starts from.
    const state = restoreChatLog(id) ?? emptyChatState;
    storeChatSessionId(id);
    this.open(id, state);
    return true;
  };

  forget = (id: string): void => {
    removeChatLog(id);
    if (id === this.id) this.open(freshChatSessionId(), emptyChatState);
  };

  private open(id: string, state: ChatState): void {
    this.transport?.close();
    this.transport = null;
    this.sent.clear();
    this.publishConfirmations();
    this.askedOn = null;
    this.id = id;
    this.state = state;
    this.live = null;
    this.conn = "connecting";
    this.emit();
    this.ensureConnected();
  }

  private emitSoon(): void {
    this.pending ??= this.frame(() => {
      this.pending = null;
      this.emit();
    });
  }

  private emit(): void {
    this.pending?.();
    this.pending = null;
    this.listeners.forEach((l) => l());
  }
}

export const chatStore = new ChatStore();

export const useChatStream = (): ChatState =>
  useSyncExternalStore(chatStore.subscribe, chatStore.getStream, chatStore.getStream);
export const useChatConn = (): ChatConnState =>
  useSyncExternalStore(chatStore.subscribe, chatStore.getConn, chatStore.getConn);
export const useChatLlm = (): LlmStatus | null =>
  useSyncExternalStore(chatStore.subscribe, chatStore.getLlm, chatStore.getLlm);
export const useChatLive = (): LiveAnswer | null =>
  useSyncExternalStore(chatStore.subscribe, chatStore.getLive, chatStore.getLive);
export const useChatConfirmed = (): Readonly<Record<string, string>> =>
  useSyncExternalStore(chatStore.subscribe, chatStore.getConfirmed, chatStore.getConfirmed);
