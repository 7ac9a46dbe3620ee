let counter = 0;

/** Message ids are unique within a window: time plus a per-window counter. */
export function newMessageId(prefix: "a" | "u" | "e"): string {
  counter += 1;
  return `${prefix}_${Date.now().toString(36)}_${counter.toString(36)}`;
}

export function newChatSessionId(): string {
  const random = Math.random().toString(36).slice(2, 10);
  return `web-${random}-${Date.now().toString(36)}`;
}

export const nowSeconds = (): number => Date.now() / 1000;
