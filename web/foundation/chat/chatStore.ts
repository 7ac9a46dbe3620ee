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
import { emptyChatState } from "./chatTypes";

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

export class ChatStore {
  private state: ChatState;
  private conn: ChatConnState = "connecting";
  private llm: LlmStatus | null = null;
  private id: string;
  private transport: ChatSocket | null = null;
  /** Confirmations sent; `answered` once a turn has started after the send. */
  private sent = new Map<string, { token: string; answered: boolean }>();
  private confirmed: Readonly<Record<string, string>> = {};
  private readonly listeners = new Set<() => void>();
  /** The number of the socket the last question went out on (ChatSocket `opens`). */
  private askedOn: number | null = null;

  constructor() {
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

  dispatch = (event: ChatEvent): void => {
    const wasActive = this.state.activeId !== null;
    this.state = chatReducer(this.state, event);
    this.trackConfirmations(event.type, wasActive, this.state.activeId !== null);
    if (!this.state.activeId) saveChatLog(this.id, this.state);
    this.emit();
  };

  dispatchLocal = this.dispatch;

  ensureConnected = (): void => {
    if (this.transport) return;
    const transport = new ChatSocket({
      sessionId: this.id,
      onEvent: (event) => {
        if (event.type !== "ready") {
          this.dispatch(event);
          return;
        }
        this.llm = parseLlm(event.llm);
        this.dispatch(event);
        // A question that went out on an earlier socket got no answer before it closed; one
        // queued for this socket is answered after this "ready".
        if (this.askedOn === null || this.askedOn < transport.opens) {
          this.dispatch({ type: "local_interrupted" });
        }
      },
      onState: (state) => {
        this.conn = state;
        this.emit();
      },
    });
    this.transport = transport;
    transport.connect();
  };

  ask = (text: string, options?: AskOptions): void => {
    if (!this.transport) return;
    const on = this.transport.ask(text, options);
    if (text) this.askedOn = on;
  };

  /**
   * Sends the stored token of an external call at most once: the action behind it may be
   * irreversible, so a second click while the engine has not answered must not repeat it.
   */
  confirm = (callId: string): ConfirmOutcome => {
    const token = this.state.tokens[callId];
    if (!token) return "no-token";
    if (this.sent.get(callId)?.token === token) return "already-sent";
    this.sent.set(callId, { token, answered: false });
    this.publishConfirmations();
    this.ask("", { confirmToken: token });
    this.emit();
    return "sent";
  };

  /**
   * A confirmation stays locked until the turn that answers it has ended, or until it is
   * clear that no turn will: an error, a reconnection, a "done" outside a turn, or the
   * call's token gone or replaced. Locked for good, the card could be neither retried nor
   * refused.
   */
  private trackConfirmations(type: string, wasActive: boolean, isActive: boolean): void {
    if (!this.sent.size) return;
    const noTurnFollows = type === "error" || type === "ready" || (type === "done" && !wasActive);
    let changed = false;
    for (const [id, entry] of this.sent) {
      if (isActive && !wasActive) entry.answered = true;
      const ended = wasActive && !isActive && entry.answered;
      if (ended || noTurnFollows || this.state.tokens[id] !== entry.token) {
        this.sent.delete(id);
        changed = true;
      }
    }
    if (changed) this.publishConfirmations();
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
    this.conn = "connecting";
    this.emit();
    this.ensureConnected();
  }

  private emit(): void {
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
export const useChatConfirmed = (): Readonly<Record<string, string>> =>
  useSyncExternalStore(chatStore.subscribe, chatStore.getConfirmed, chatStore.getConfirmed);
