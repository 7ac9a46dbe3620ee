import { api } from "../api";
import { failureStatus, isUnsafeSegment, type Failure } from "../connection";
import type { ChatSessionInfo, ChatSessionsReply } from "../replies";
import {
  chatTitleFrom,
  listLocalChatSessions,
  localChatBytes,
  readChatLogSummary,
  type ChatLogSummary,
} from "./chatLog";
import { chatStore } from "./chatStore";

export interface SessionRow {
  id: string;
  title: string;
  updated_at: number;
  msg_count: number;
  device: string;
  /** This computer holds the session's chat log. */
  local: boolean;
}

export interface SessionListState {
  rows: readonly SessionRow[];
  loading: boolean;
  /** The engine's list could not be read. */
  offline: boolean;
  total: number;
  bytes: number;
}

/** Display budget only; nothing is enforced against it. */
export const localChatBudgetBytes = 5 * 1024 * 1024;

export function deviceLabel(device: string): string {
  if (device === "mobile") return "手机";
  if (device === "pc") return "电脑";
  return "另一台设备";
}

export function formatBytes(bytes: number): string {
  if (bytes >= 1024 * 1024) return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
  return `${Math.max(0, Math.round(bytes / 1024))} KB`;
}

export function sortSessionRows(rows: SessionRow[]): SessionRow[] {
  return rows.sort((a, b) =>
    b.updated_at !== a.updated_at
      ? b.updated_at - a.updated_at
      : a.id < b.id
        ? -1
        : a.id > b.id
          ? 1
          : 0,
  );
}

/** The engine's sessions filled in from local logs, then the local-only logs. */
export function mergeSessionRows(
  reply: ChatSessionsReply | null,
  localIds: readonly string[],
  summaryOf: (id: string) => ChatLogSummary | null,
): SessionRow[] {
  const local = new Set(localIds);
  const rows: SessionRow[] = [];
  const listed = new Set<string>();
  for (const s of reply?.sessions ?? []) {
    // A session listed again is drawn once: rows are told apart by their ids.
    if (listed.has(s.id)) continue;
    listed.add(s.id);
    const held = local.has(s.id);
    const summary = held && (!s.title || !s.updated_at || !s.msg_count) ? summaryOf(s.id) : null;
    rows.push({
      id: s.id,
      title: s.title || summary?.title || "",
      updated_at: s.updated_at || summary?.updated_at || 0,
      msg_count: s.msg_count || summary?.msg_count || 0,
      device: s.device,
      local: held,
    });
  }
  for (const id of localIds) {
    if (listed.has(id)) continue;
    const summary = summaryOf(id);
    if (!summary?.msg_count) continue;
    rows.push({
      id,
      title: summary.title,
      updated_at: summary.updated_at,
      msg_count: summary.msg_count,
      device: "pc",
      local: true,
    });
  }
  return sortSessionRows(rows);
}

/** The engine's list without the sessions deleted while it was on its way: it still names them. */
function withoutDeleted(
  reply: ChatSessionsReply | null,
  deleted: readonly string[],
): ChatSessionsReply | null {
  if (!reply || !deleted.length) return reply;
  const sessions = reply.sessions.filter((s) => !deleted.includes(s.id));
  const count = Math.max(0, reply.count - (reply.sessions.length - sessions.length));
  return { ...reply, sessions, count };
}

const initialState: SessionListState = {
  rows: [],
  loading: false,
  offline: false,
  total: 0,
  bytes: 0,
};

export class ChatSessionList {
  private state = initialState;
  private readonly listeners = new Set<() => void>();
  private synced = false;
  /** Registrations on their way, by key, with the engine's answer to come. */
  private readonly inflight = new Map<string, Promise<unknown>>();
  /** Sessions the engine listed or accepted; null while its list could not be read. */
  private listed: Set<string> | null = null;
  /** Lists being read, and the sessions deleted while any of them was on its way. */
  private reading = 0;
  private deleted: string[] = [];

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getState = (): SessionListState => this.state;

  private set(next: SessionListState): void {
    this.state = next;
    this.listeners.forEach((l) => l());
  }

  refresh = async (): Promise<void> => {
    this.set({ ...this.state, loading: true });
    this.reading += 1;
    const since = this.deleted.length;
    const answer = await api.chatSessions();
    const reply = withoutDeleted(answer, this.deleted.slice(since));
    this.reading -= 1;
    if (this.reading === 0) this.deleted = [];
    this.listed = reply ? new Set(reply.sessions.map((s) => s.id)) : null;
    const rows = mergeSessionRows(reply, listLocalChatSessions(), readChatLogSummary);
    this.set({
      rows,
      loading: false,
      offline: reply === null,
      total: typeof reply?.count === "number" ? reply.count : rows.length,
      bytes: localChatBytes(),
    });
    this.synced = true;
  };

  /**
   * A session the engine never heard of (absent from its last list and never registered from
   * here), or whose id names no session in an address, is deleted on this computer only; so is
   * one the engine answers it does not know.
   * Null when the session is gone, else why it stays.
   */
  remove = async (id: string): Promise<Failure | null> => {
    const kept = this.state;
    const shown = { ...kept, rows: kept.rows.filter((r) => r.id !== id) };
    this.set(shown);
    // A registration of the session on its way would reach the engine after the delete and
    // bring the session back: the delete follows it.
    await Promise.all(
      [...this.inflight].filter(([key]) => key.startsWith(`${id}|`)).map(([, p]) => p),
    );
    const asked = this.knownToEngine(id) && !isUnsafeSegment(encodeURIComponent(id));
    const outcome = asked ? await api.deleteChatSession(id) : null;
    if (!outcome || outcome.ok || failureStatus(outcome.failure) === 404) {
      this.listed?.delete(id);
      if (this.reading) this.deleted.push(id);
      chatStore.forget(id);
      const rows = this.state.rows.filter((r) => r.id !== id);
      this.set({ ...this.state, rows, bytes: localChatBytes() });
      return null;
    }
    // A refresh that started or ended meanwhile is newer than the list kept: only the row
    // comes back into it.
    const now = this.state;
    const row = kept.rows.find((r) => r.id === id);
    if (now === shown) this.set(kept);
    else if (row && !now.rows.some((r) => r.id === id)) {
      this.set({ ...now, rows: sortSessionRows([...now.rows, row]) });
    }
    return outcome.failure;
  };

  /** True unless the engine's last list is known and the session was never sent to it. */
  private knownToEngine(id: string): boolean {
    if (this.listed === null || this.listed.has(id)) return true;
    return [...this.inflight.keys()].some((key) => key.startsWith(`${id}|`));
  }

  register = async (id: string, title: string, msgCount: number): Promise<void> => {
    if (!this.synced || !id || !title || !msgCount) return;
    const same = (r: SessionRow) => r.id === id && r.msg_count === msgCount && r.title === title;
    if (this.state.rows.some(same)) return;
    const key = [id, msgCount, title].join("|");
    if (this.inflight.has(key)) return;
    // The engine stamps the time itself; the page sends only what it knows.
    const info = { id, title, msg_count: msgCount, device: "pc" } as ChatSessionInfo;
    const saving = api.saveChatSession(info);
    this.inflight.set(key, saving);
    const sent = await saving;
    this.inflight.delete(key);
    if (!sent.ok) return;
    this.listed?.add(id);
    await this.refresh();
  };

  attach = (): (() => void) =>
    chatStore.subscribe(() => {
      const state = chatStore.getStream();
      if (state.activeId) return;
      const id = chatStore.sid();
      const summary = readChatLogSummary(id);
      if (!summary) return;
      void this.register(id, summary.title || chatTitleFrom(state.messages), summary.msg_count);
    });
}

export const chatSessionList = new ChatSessionList();
chatSessionList.attach();
