import * as v from "valibot";

import { identifierText, isPlainObject } from "../decode";
import { newMessageId, nowSeconds } from "./chatIds";
import { interruptedNote } from "./chatLog";
import { runTime } from "./chatLogDecode";
import type {
  ChatEvent,
  ChatMessage,
  ChatRef,
  ChatState,
  ToolCall,
  ToolRisk,
  ToolStatus,
} from "./chatTypes";
import { emptyChatState, isToken } from "./chatTypes";

type Fields = { readonly [field: string]: unknown };

const text = (ev: Fields, key: string): string => {
  const value = ev[key];
  return typeof value === "string" ? value : "";
};

/**
 * The ids the page gives the calls the engine announces without one begin with this. The engine
 * can name none of them: an id of its own in this form reads as no id.
 */
const unnamedCallPrefix = "~unnamed:";

/**
 * The engine's id of a call, or "" when it sends none that names one call: an id missing, empty,
 * or not text or a whole number (one the engine numbers is read as the number's digits).
 */
const callId = (ev: Fields): string => {
  const id = v.parse(identifierText, ev.id);
  return id.startsWith(unnamedCallPrefix) ? "" : id;
};

const errorWithoutReason = "处理中断";

export function normalizeRisk(risk: unknown): ToolRisk {
  return risk === "write" || risk === "external" ? risk : "read";
}

const isSettled = (s: ToolStatus) => s === "done" || s === "failed" || s === "rejected";

function outcomeStatus(ok: unknown, refused: unknown): ToolStatus {
  if (ok === true) return "done";
  return refused === true ? "rejected" : "failed";
}

/**
 * Why a call went wrong, as the card shows it. An error is text; a code the engine sends as a
 * number other than 0 reads as its digits, and a record or a list as what it holds. A flag, a 0 or
 * an empty record says nothing: read as text it put "false" or "0" in a red box under a call that
 * ran.
 */
function errorText(error: unknown): string | undefined {
  if (typeof error === "string") return error;
  if (typeof error === "number")
    return Number.isFinite(error) && error !== 0 ? String(error) : undefined;
  if (typeof error !== "object" || error === null) return undefined;
  return Object.keys(error).length > 0 ? JSON.stringify(error) : undefined;
}

/** Result fields of a tool run; null or absent values leave the field unset. */
function withOutcome(call: ToolCall, ev: Fields, dataKey: string): ToolCall {
  const next: ToolCall = { ...call, status: outcomeStatus(ev.ok, ev.refused) };
  delete next.result;
  delete next.error;
  const data = ev[dataKey];
  if (data !== null && data !== undefined) next.result = data;
  const error = errorText(ev.error);
  if (error !== undefined) next.error = error;
  // A run time that cannot be one is none: shown, it would also take from the total.
  if (v.is(runTime, ev.duration_ms)) next.duration_ms = ev.duration_ms;
  return next;
}

function replaceMessage(
  state: ChatState,
  id: string,
  fn: (m: ChatMessage) => ChatMessage,
): ChatState {
  // The message being changed is nearly always the last one: search from the end.
  for (let i = state.messages.length - 1; i >= 0; i--) {
    const m = state.messages[i]!;
    if (m.id !== id) continue;
    const next = fn(m);
    if (next === m) return state;
    const messages = state.messages.slice();
    messages[i] = next;
    return { ...state, messages };
  }
  return state;
}

function finishMessage(m: ChatMessage, status: ToolStatus): ChatMessage {
  const touches = m.tool_calls.some((c) => c.status === "running" || c.status === "pending");
  if (!m.streaming && !touches) return m;
  return {
    ...m,
    streaming: false,
    tool_calls: touches
      ? m.tool_calls.map((c) =>
          c.status === "running" || c.status === "pending" ? { ...c, status } : c,
        )
      : m.tool_calls,
  };
}

function finishActive(state: ChatState, status: ToolStatus): ChatState {
  const ended = state.activeId
    ? replaceMessage(state, state.activeId, (m) => finishMessage(m, status))
    : state;
  return { ...ended, activeId: null };
}

/**
 * Settles the calls running outside the message of the turn that is ending. Such a call is one
 * this turn set running: a confirmed call runs in the card that asked for it, and every earlier
 * turn settled its own. Left as it is, that card would spin until a reload.
 */
function settleOthers(
  state: ChatState,
  activeId: string | null,
  settle: (c: ToolCall) => ToolCall,
): ChatState {
  const touches = (m: ChatMessage) =>
    m.id !== activeId && m.tool_calls.some((c) => c.status === "running");
  if (!state.messages.some(touches)) return state;
  const spent: string[] = [];
  const settled = {
    ...state,
    messages: state.messages.map((m) =>
      touches(m)
        ? {
            ...m,
            tool_calls: m.tool_calls.map((c) => {
              if (c.status !== "running") return c;
              spent.push(c.id);
              return settle(c);
            }),
          }
        : m,
    ),
  };
  // The token such a call ran on is spent: kept, a later answer's call the engine numbers with the
  // same id would be taken for this one confirmed, and set its settled card running again.
  return spent.reduce(withoutToken, settled);
}

/** Ends the turn without the outcome of the calls still under way. */
function endTurn(state: ChatState, status: ToolStatus): ChatState {
  return settleOthers(finishActive(state, status), state.activeId, (c) => ({ ...c, status }));
}

function newAssistantMessage(domain?: string): ChatMessage {
  const m: ChatMessage = {
    id: newMessageId("a"),
    role: "assistant",
    content: "",
    refs: [],
    tool_calls: [],
    created_at: nowSeconds(),
    streaming: true,
  };
  if (domain !== undefined) m.domain = domain;
  return m;
}

/** Starts a turn when none is active; returns the state and the active message's id. */
function withActiveMessage(state: ChatState): [ChatState, string] {
  if (state.activeId && state.messages.some((m) => m.id === state.activeId)) {
    return [state, state.activeId];
  }
  const m = newAssistantMessage();
  return [{ ...state, messages: [...state.messages, m], activeId: m.id }, m.id];
}

function updateToolCall(
  state: ChatState,
  id: string,
  fn: (c: ToolCall) => ToolCall,
  owner: string | null | undefined = state.callOwner[id] ?? state.activeId,
): ChatState {
  if (!owner) return state;
  return replaceMessage(state, owner, (m) => {
    const i = m.tool_calls.findIndex((c) => c.id === id);
    if (i < 0) return m;
    const calls = m.tool_calls.slice();
    calls[i] = fn(calls[i]!);
    return { ...m, tool_calls: calls };
  });
}

/** The call `updateToolCall` would change. */
function callOf(state: ChatState, id: string): ToolCall | undefined {
  const owner = state.callOwner[id] ?? state.activeId;
  const m = owner ? state.messages.findLast((m) => m.id === owner) : undefined;
  return m?.tool_calls.find((c) => c.id === id);
}

function withoutToken(state: ChatState, id: string): ChatState {
  if (!(id in state.tokens)) return state;
  const tokens = { ...state.tokens };
  delete tokens[id];
  return { ...state, tokens };
}

function isChatRef(v: unknown): v is ChatRef {
  if (!isPlainObject(v) || typeof v.label !== "string") return false;
  switch (v.type) {
    case "news":
      return typeof v.id === "string";
    case "position":
    case "market":
      return typeof v.symbol === "string";
    case "research":
      return v.mode === "deep" || v.mode === "report";
    default:
      return false;
  }
}

/**
 * The message holding a call. A reconnection or a reload forgets the owners but keeps the
 * tokens: a call whose token the page holds is then found in the latest message that has it,
 * so that the card that asked for the confirmation is the one that runs.
 */
function ownerOf(state: ChatState, id: string, held: boolean): string | undefined {
  const owner = state.callOwner[id];
  if (owner || !held) return owner;
  return state.messages.findLast((m) => m.tool_calls.some((c) => c.id === id))?.id;
}

/**
 * A call announced without an id is one call of its own: nothing the engine sends later can name
 * it, so it has no owner entry, and the answer's invocations finish it. Its id, made of its
 * message's and its place there, keeps it apart from every other call, in a restored log too.
 */
function onUnnamedToolCall(state: ChatState, ev: Fields): ChatState {
  const [s, activeId] = withActiveMessage(state);
  const name = text(ev, "name");
  // The user confirmed such a call through the token an answer's end gave it: announced again,
  // it is that call running in the card that asked, which the turn's end then settles. A second
  // announcement while it runs is a call of its own.
  const confirmed = (c: ToolCall) =>
    c.id.startsWith(unnamedCallPrefix) &&
    c.id in s.tokens &&
    c.name === name &&
    c.status !== "running";
  const asked = s.messages.findLast((m) => m.tool_calls.some(confirmed));
  const call = asked?.tool_calls.findLast(confirmed);
  if (asked && call) {
    const run = (c: ToolCall): ToolCall => ({ ...c, status: "running", approved: true });
    return updateToolCall(s, call.id, run, asked.id);
  }
  const risk = normalizeRisk(ev.risk);
  return replaceMessage(s, activeId, (m) => {
    const call: ToolCall = {
      id: `${unnamedCallPrefix}${m.id}:${m.tool_calls.length}`,
      name,
      risk,
      args: isPlainObject(ev.args) ? ev.args : {},
      status: risk === "external" ? "pending" : "running",
      approved: false,
    };
    return { ...m, tool_calls: [...m.tool_calls, call] };
  });
}

function onToolCall(state: ChatState, ev: Fields): ChatState {
  const id = callId(ev);
  if (!id) return onUnnamedToolCall(state, ev);
  const held = id in state.tokens;
  const owner = ownerOf(state, id, held);
  // With no turn under way and no question waiting, a call that an answer already holds is a
  // repeat of a finished answer's frame: it starts no turn and leaves the card as it ended.
  // A confirmed call (its token held) is the one that does run again.
  if (owner && !held && !state.activeId && state.messages.at(-1)?.role !== "user") return state;
  const [s, activeId] = withActiveMessage(state);
  const risk = normalizeRisk(ev.risk);
  const status: ToolStatus = held || risk !== "external" ? "running" : "pending";
  // An id that an earlier answer holds and whose token is not held is the engine numbering
  // this answer's calls afresh: the earlier card keeps what it showed.
  if (owner && (held || owner === activeId)) {
    // Repeated in its own turn after its result, a call keeps that result's status: set back
    // to running, the turn's end would have called it stopped.
    const current = callOf(s, id);
    if (!held && current && isSettled(current.status)) return s;
    const owned =
      s.callOwner[id] === owner ? s : { ...s, callOwner: { ...s.callOwner, [id]: owner } };
    return updateToolCall(owned, id, (c) => ({ ...c, status, approved: held || c.approved }));
  }
  const call: ToolCall = {
    id,
    name: text(ev, "name"),
    risk,
    args: isPlainObject(ev.args) ? ev.args : {},
    status,
    approved: held,
  };
  const next = replaceMessage(s, activeId, (m) => ({ ...m, tool_calls: [...m.tool_calls, call] }));
  return { ...next, callOwner: { ...next.callOwner, [id]: activeId } };
}

function withNote(state: ChatState, content: string, tone: "error" | "cancelled"): ChatState {
  const note: ChatMessage = {
    id: newMessageId("e"),
    role: "system",
    content,
    refs: [],
    tool_calls: [],
    created_at: nowSeconds(),
    tone,
  };
  return { ...state, messages: [...state.messages, note] };
}

/**
 * A "done" with no turn before it is an engine that answers in one frame: its answer to the
 * question still waiting is kept, and one without an answer ends the wait as a reason-less
 * error would, with no empty answer. After an answer it is a repeat, and changes nothing.
 */
function onDone(before: ChatState, ev: Fields): ChatState {
  if (!before.activeId) {
    if (before.messages.at(-1)?.role !== "user") return before;
    if (text(ev, "answer") === "") return withNote(before, errorWithoutReason, "error");
  }
  const [state, activeId] = before.activeId ? [before, before.activeId] : withActiveMessage(before);
  const invocations = Array.isArray(ev.invocations) ? ev.invocations.filter(isPlainObject) : [];
  const used = new Set<number>();
  // Calls the answer gives an outcome: like a result, it spends the token the call ran on.
  const ran: string[] = [];
  const outcome = (c: ToolCall, i: number): ToolCall => {
    ran.push(c.id);
    return withOutcome(c, invocations[i]!, "data");
  };
  const take = (name: string): number => {
    const i = invocations.findIndex((inv, k) => !used.has(k) && inv.tool === name);
    if (i >= 0) used.add(i);
    return i;
  };
  // A confirmed call this turn ran in an earlier card is what the turn began with: it takes the
  // first invocation of its name, and the answer's own calls the ones after it.
  const others = settleOthers(state, activeId, (c) => {
    const i = take(c.name);
    return i < 0 ? { ...c, status: "cancelled" } : outcome(c, i);
  });
  const left = invocations.filter((_, k) => !used.has(k));
  let finished: ToolCall[] = [];
  let s = replaceMessage(others, activeId, (m) => {
    // Invocations that number every call of their name, the calls already reported among them,
    // are the calls' own in order: the entry of a reported call is not the outcome of the next.
    const listsEvery = (name: string) =>
      left.filter((inv) => inv.tool === name).length ===
      m.tool_calls.filter((c) => c.name === name).length;
    const calls = m.tool_calls.map((c) => {
      const settled = isSettled(c.status);
      if (settled && !listsEvery(c.name)) return c;
      const i = take(c.name);
      if (settled) return c;
      if (i < 0) return { ...c, status: "cancelled" as const };
      return outcome(c, i);
    });
    finished = calls;
    const answer = text(ev, "answer");
    return {
      ...m,
      tool_calls: calls,
      content: answer.length >= m.content.length ? answer : m.content,
      streaming: false,
    };
  });
  // Left behind, a later answer's call the engine numbers with the same id would be taken for
  // this one confirmed: the card that ran would be set running again, and that call get none.
  s = ran.reduce(withoutToken, s);
  const pending = ev.pending;
  if (isPlainObject(pending) && isToken(pending.token)) {
    const call = finished.find((c) => c.name === pending.tool);
    if (call) s = { ...s, tokens: { ...s.tokens, [call.id]: pending.token } };
  }
  return { ...s, activeId: null };
}

export function chatReducer(state: ChatState, event: ChatEvent): ChatState {
  const ev: Fields = event;
  switch (event.type) {
    case "user_said": {
      const m: ChatMessage = {
        id: newMessageId("u"),
        role: "user",
        content: text(ev, "text"),
        refs: Array.isArray(ev.refs) ? ev.refs.filter(isChatRef) : [],
        tool_calls: [],
        created_at: nowSeconds(),
      };
      return { ...state, messages: [...state.messages, m] };
    }
    case "local_reject": {
      // The page's own id of the card, one it gave a call the engine did not name included.
      const id = text(ev, "id");
      if (!id) return state;
      // A card the user refuses after a reconnection or a reload is found as one confirmed then
      // is: the owners are forgotten, and the refusal must not leave its bar up without a token.
      const owner = ownerOf(state, id, true);
      const s = updateToolCall(
        state,
        id,
        (c) => ({
          ...c,
          status: "rejected",
          approved: false,
          error: "你选择了不执行这次对外动作。",
        }),
        owner,
      );
      return withoutToken(s, id);
    }
    case "ready": {
      if (ev.reset === true) return emptyChatState;
      if (typeof ev.history === "number" && ev.history > 0) {
        return { ...endTurn(state, "cancelled"), callOwner: {} };
      }
      return {
        messages: state.messages.map((m) => finishMessage(m, "cancelled")),
        activeId: null,
        callOwner: {},
        tokens: {},
      };
    }
    case "local_reopened":
      // Ended as the engine's "ready" ends it, tokens and owners left to that "ready".
      return state.activeId ? endTurn(state, "cancelled") : state;
    case "local_interrupted":
      if (state.activeId || state.messages.at(-1)?.role !== "user") return state;
      return withNote(state, interruptedNote, "cancelled");
    case "routed": {
      const domain = text(ev, "domain");
      // A routing repeated, or changed, before the answer has shown anything names the answer
      // to come: handed to a new message, it would leave an empty answer behind.
      const active = state.activeId;
      const current = active ? state.messages.findLast((m) => m.id === active) : undefined;
      if (current && current.content === "" && current.tool_calls.length === 0) {
        return replaceMessage(state, current.id, (m) => ({ ...m, domain }));
      }
      // A second routing in one turn hands the answer to a new message. The earlier one is
      // finished rather than left streaming, which a restore would throw away as interrupted;
      // a late result for one of its calls still finds it through the owner map.
      const s = finishActive(state, "cancelled");
      const m = newAssistantMessage(domain);
      return { ...s, messages: [...s.messages, m], activeId: m.id };
    }
    case "token": {
      const piece = text(ev, "text");
      const [s, activeId] = withActiveMessage(state);
      if (!piece) return s;
      return replaceMessage(s, activeId, (m) => ({ ...m, content: m.content + piece }));
    }
    case "tool_call":
      return onToolCall(state, ev);
    case "tool_result": {
      const id = callId(ev);
      if (!id) return state;
      return withoutToken(
        updateToolCall(state, id, (c) => withOutcome(c, ev, "data")),
        id,
      );
    }
    case "blocked": {
      const id = callId(ev);
      if (!id) return state;
      // A call that has run stays run: shown as not run, it may be asked for a second time.
      if (callOf(state, id)?.status === "done") return state;
      return updateToolCall(state, id, (c) => ({
        ...c,
        status: "rejected",
        error: text(ev, "reason"),
      }));
    }
    case "confirmation": {
      const id = callId(ev);
      // With no id there is no telling which call the token is for.
      if (!id) return state;
      const token = ev.token;
      // Without a token there is nothing to confirm with, and one held, even empty, would have
      // the call's next announcement taken as the user's go-ahead.
      if (!isToken(token)) return state;
      // A call that has run needs no confirmation, nor does one running on the user's go-ahead
      // when the engine repeats the token it ran on: offered again, its action, which may not be
      // undone, could be sent a second time. A new token asks afresh, and so may one for a call
      // stopped before it ran.
      const current = callOf(state, id);
      if (current?.status === "done") return state;
      if (current?.status === "running" && current.approved && state.tokens[id] === token) {
        return state;
      }
      const s = updateToolCall(state, id, (c) => ({ ...c, status: "pending" }));
      return { ...s, tokens: { ...s.tokens, [id]: token } };
    }
    case "done":
      return onDone(state, ev);
    case "cancelled": {
      // A "cancelled" with no turn before it ends the question still waiting as a cancelled
      // turn would end it; after an answer it is a repeat, and changes nothing.
      if (!state.activeId && state.messages.at(-1)?.role !== "user") return state;
      return endTurn(withActiveMessage(state)[0], "cancelled");
    }
    case "error": {
      const message = text(ev, "message");
      // An error the engine sends without a reason still has to read as one.
      const content = message.trim() ? message : errorWithoutReason;
      return withNote(endTurn(state, "cancelled"), content, "error");
    }
    default:
      return state;
  }
}
