export type ChatRole = "user" | "assistant" | "system";
export type ToolRisk = "read" | "write" | "external";
export type ToolStatus = "pending" | "running" | "done" | "failed" | "rejected" | "cancelled";
export type ResearchMode = "deep" | "report";

export interface ToolCall {
  id: string;
  name: string;
  risk: ToolRisk;
  args: Readonly<Record<string, unknown>>;
  status: ToolStatus;
  /** Announced while the page held a confirmation token for it. */
  approved: boolean;
  result?: unknown;
  error?: string;
  duration_ms?: number;
}

export type ChatRef =
  | { type: "news"; label: string; id: string }
  | { type: "position"; label: string; symbol: string }
  | { type: "market"; label: string; symbol: string }
  | { type: "research"; label: string; mode: ResearchMode };

export interface ChatMessage {
  id: string;
  role: ChatRole;
  content: string;
  refs: readonly ChatRef[];
  tool_calls: readonly ToolCall[];
  /** Unix seconds with a fraction, from this computer's clock. */
  created_at: number;
  streaming?: boolean;
  domain?: string;
  tone?: "error" | "cancelled";
}

export interface ChatState {
  messages: readonly ChatMessage[];
  /** Assistant message of the turn in progress. */
  activeId: string | null;
  /** Tool-call id → id of the message holding the call. */
  callOwner: Readonly<Record<string, string>>;
  /** Tool-call id → confirmation token given by the engine. */
  tokens: Readonly<Record<string, string>>;
}

export interface LlmStatus {
  configured: boolean;
  missing_env: string[];
}

export type ChatConnState = "connecting" | "open" | "closed";

export interface HistoryTurn {
  role: "user" | "assistant";
  content: string;
}

export interface ChatLog {
  v: 1;
  messages: ChatMessage[];
  tokens: Record<string, string>;
  updated_at: number;
}

/** Events the pages dispatch themselves; never sent to the engine. */
export type LocalChatEvent =
  | { type: "user_said"; text: string; refs: readonly ChatRef[] }
  | { type: "local_reject"; id: string }
  /** The last question went out on a socket that closed before any answer came. */
  | { type: "local_interrupted" }
  /** A socket opened: an answer still under way went with the one before. */
  | { type: "local_reopened" };

/** The types of the page's own events: no frame from the engine may carry one. */
const localTypes: Record<LocalChatEvent["type"], true> = {
  user_said: true,
  local_reject: true,
  local_interrupted: true,
  local_reopened: true,
};
export const localChatEventTypes: ReadonlySet<string> = new Set(Object.keys(localTypes));

/** A frame from the engine: any object with a `type`; its fields are read defensively. */
export type ServerChatEvent = { readonly type: string; readonly [field: string]: unknown };

export type ChatEvent = LocalChatEvent | ServerChatEvent;

export const emptyChatState: ChatState = {
  messages: [],
  activeId: null,
  callOwner: {},
  tokens: {},
};

/** A confirmation token the engine can take: text, and not empty. */
export const isToken = (value: unknown): value is string =>
  typeof value === "string" && value !== "";
