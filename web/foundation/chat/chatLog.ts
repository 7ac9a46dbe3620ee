import { isPlainObject } from "../decode";
import { newChatSessionId, nowSeconds } from "./chatIds";
import { decodeChatMessages, decodeChatTokens } from "./chatLogDecode";
import type { ChatLog, ChatMessage, ChatState, HistoryTurn, ToolCall } from "./chatTypes";

const sessionKey = "orvel.chat.session";
const logPrefix = "orvel.chat.log.";
const logLength = 40;
const historyLength = 24;
export const historyContentLimit = 2000;
const titleLength = 20;

export const interruptedNote = "上一轮回答被中断了（页面切走或刷新），没有保留完整内容。";

export const chatLogKey = (id: string): string => logPrefix + id;

/**
 * A stored session id as the page can use it: it goes into a storage key and the chat address,
 * so anything but a short run of visible characters is not a session id.
 */
export const readChatSessionId = (stored: string | null): string | null =>
  stored !== null && /^[\x21-\x7e]{1,128}$/.test(stored) ? stored : null;

/** The stored current session id; a new one is stored when there is none that can be used. */
export function loadChatSessionId(): string {
  try {
    const stored = readChatSessionId(localStorage.getItem(sessionKey));
    if (stored) return stored;
    const id = newChatSessionId();
    localStorage.setItem(sessionKey, id);
    return id;
  } catch {
    return newChatSessionId();
  }
}

export function storeChatSessionId(id: string): void {
  try {
    localStorage.setItem(sessionKey, id);
  } catch {
    // The id still works for this page's life; only a reload forgets it.
  }
}

export function saveChatLog(id: string, state: ChatState): void {
  if (state.activeId) return;
  const log: ChatLog = {
    v: 1,
    messages: state.messages.slice(-logLength),
    tokens: { ...state.tokens },
    updated_at: Math.floor(nowSeconds()),
  };
  try {
    localStorage.setItem(chatLogKey(id), JSON.stringify(log));
    return;
  } catch {
    // Storage is full (tool results can be large): retry once without them.
  }
  const lean: ChatLog = {
    ...log,
    messages: log.messages.map((m) =>
      m.tool_calls.length ? { ...m, tool_calls: m.tool_calls.map(withoutResult) } : m,
    ),
  };
  try {
    localStorage.setItem(chatLogKey(id), JSON.stringify(lean));
  } catch {
    // The conversation stays in memory; the next finished turn tries again.
  }
}

function withoutResult(call: ToolCall): ToolCall {
  const { result: _dropped, ...rest } = call;
  return rest;
}

function readLog(id: string): unknown {
  try {
    const raw = localStorage.getItem(chatLogKey(id));
    return raw === null ? null : JSON.parse(raw);
  } catch {
    return null;
  }
}

function restoredMessage(m: ChatMessage, tokens: Record<string, string>): ChatMessage {
  return {
    ...m,
    streaming: false,
    tool_calls: m.tool_calls.map((c) =>
      c.status === "running" || (c.status === "pending" && !(c.id in tokens))
        ? { ...c, status: "cancelled" }
        : c,
    ),
  };
}

export function restoreChatLog(id: string): ChatState | null {
  const log = readLog(id);
  if (!isPlainObject(log) || log.v !== 1 || !Array.isArray(log.messages)) return null;
  const tokens = decodeChatTokens(log.tokens);
  const droppedStreaming = log.messages.some((m) => isPlainObject(m) && m.streaming === true);
  const messages = decodeChatMessages(log.messages)
    .filter((m) => m.streaming !== true)
    .map((m) => restoredMessage(m, tokens));
  if (droppedStreaming || messages.at(-1)?.role === "user") {
    messages.push({
      id: "e_restore_" + Date.now().toString(36),
      role: "system",
      content: interruptedNote,
      refs: [],
      tool_calls: [],
      created_at: nowSeconds(),
      tone: "cancelled",
    });
  }
  if (!messages.length) return null;
  return { messages, activeId: null, callOwner: {}, tokens };
}

export function removeChatLog(id: string): void {
  try {
    localStorage.removeItem(chatLogKey(id));
  } catch {
    // Nothing to remove when storage is unavailable.
  }
}

function logKeys(): string[] {
  const keys: string[] = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key?.startsWith(logPrefix)) keys.push(key);
    }
  } catch {
    // Keep what was found before storage failed.
  }
  return keys;
}

export function listLocalChatSessions(): string[] {
  return logKeys().map((k) => k.slice(logPrefix.length));
}

export function clearLocalChatLogs(): number {
  const keys = logKeys();
  for (const key of keys) {
    try {
      localStorage.removeItem(key);
    } catch {
      // A key that cannot be removed stays listed; the count still says what was found.
    }
  }
  return keys.length;
}

/** UTF-16 size of every stored log, keys included. */
export function localChatBytes(): number {
  try {
    let units = 0;
    for (const key of logKeys()) units += key.length + (localStorage.getItem(key)?.length ?? 0);
    return units * 2;
  } catch {
    return 0;
  }
}

export interface ChatLogSummary {
  title: string;
  msg_count: number;
  updated_at: number;
}

export function readChatLogSummary(id: string): ChatLogSummary | null {
  const log = readLog(id);
  if (!isPlainObject(log) || !Array.isArray(log.messages)) return null;
  const messages = decodeChatMessages(log.messages);
  if (!messages.length) return null;
  return {
    title: chatTitleFrom(messages),
    msg_count: messages.filter((m) => m.role !== "system").length,
    updated_at:
      typeof log.updated_at === "number" && Number.isFinite(log.updated_at) ? log.updated_at : 0,
  };
}

export function chatTitleFrom(messages: readonly ChatMessage[]): string {
  const first = messages.find((m) => m.role === "user" && m.content.trim() !== "");
  return first ? first.content.replace(/\s+/g, " ").trim().slice(0, titleLength) : "";
}

/** Earlier turns sent with a question; built before the question joins the conversation. */
export function buildChatHistory(messages: readonly ChatMessage[]): HistoryTurn[] {
  return messages
    .filter(
      (m): m is ChatMessage & { role: HistoryTurn["role"] } =>
        m.role !== "system" && m.content.trim() !== "",
    )
    .slice(-historyLength)
    .map((m) => ({ role: m.role, content: m.content.slice(0, historyContentLimit) }));
}
