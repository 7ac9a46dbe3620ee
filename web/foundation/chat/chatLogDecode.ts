// Chat logs come back from local storage, where an older page, a full disk or a hand edit may have
// left anything. They are decoded here into the records the chat pages draw, so that a damaged
// entry costs itself and never the page.
import * as v from "valibot";

import { finite, isPlainObject } from "../decode";
import { normalizeRisk } from "./chatReducer";
import { isToken, type ChatMessage } from "./chatTypes";

/** A list whose unreadable items are dropped; anything but a list reads as empty. */
const droppingBad = <T extends v.GenericSchema>(item: T) =>
  v.pipe(
    v.unknown(),
    v.transform((xs): v.InferOutput<T>[] =>
      Array.isArray(xs)
        ? xs.flatMap((x) => {
            const r = v.safeParse(item, x);
            return r.success ? [r.output] : [];
          })
        : [],
    ),
  );

/** An optional field that is left out when it holds the wrong thing. */
const optionalOr = <T extends v.GenericSchema>(schema: T) =>
  v.fallback(v.optional(schema), undefined);

/** Milliseconds a tool ran: a finite number, not below 0. */
export const runTime = v.pipe(finite, v.minValue(0));

const chatRef = v.variant("type", [
  v.object({ type: v.literal("news"), label: v.string(), id: v.string() }),
  v.object({ type: v.literal("position"), label: v.string(), symbol: v.string() }),
  v.object({ type: v.literal("market"), label: v.string(), symbol: v.string() }),
  v.object({
    type: v.literal("research"),
    label: v.string(),
    mode: v.picklist(["deep", "report"]),
  }),
]);

const toolCall = v.object({
  id: v.string(),
  name: v.string(),
  risk: v.pipe(v.unknown(), v.transform(normalizeRisk)),
  args: v.pipe(
    v.unknown(),
    v.transform((x): Readonly<Record<string, unknown>> => (isPlainObject(x) ? x : {})),
  ),
  status: v.picklist(["pending", "running", "done", "failed", "rejected", "cancelled"]),
  approved: v.fallback(v.boolean(), false),
  result: v.optional(v.unknown()),
  error: optionalOr(v.string()),
  duration_ms: optionalOr(runTime),
});

const chatMessage = v.object({
  id: v.string(),
  role: v.picklist(["user", "assistant", "system"]),
  content: v.string(),
  refs: droppingBad(chatRef),
  tool_calls: droppingBad(toolCall),
  created_at: finite,
  streaming: optionalOr(v.boolean()),
  domain: optionalOr(v.string()),
  tone: optionalOr(v.picklist(["error", "cancelled"])),
});

const storedMessages = droppingBad(chatMessage);

/** The readable messages of a stored list, in order; anything unreadable is left out. */
export const decodeChatMessages = (stored: unknown): ChatMessage[] =>
  v.parse(storedMessages, stored);

/** Confirmation tokens by call id; entries that are not text, or are empty, are left out. */
export function decodeChatTokens(stored: unknown): Record<string, string> {
  const tokens: Record<string, string> = {};
  if (!isPlainObject(stored)) return tokens;
  for (const [k, t] of Object.entries(stored)) if (isToken(t)) tokens[k] = t;
  return tokens;
}
