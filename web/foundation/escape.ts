/** Returns true when it consumed the Escape key, so that no older handler sees it. */
export type EscapeHandler = () => boolean;

/** Whatever is open, oldest first; the newest is asked first. */
export const escapeHandlers: EscapeHandler[] = [];

/** Returns the removal, to be called when the thing that pushed the handler closes. */
export function pushEscapeHandler(handler: EscapeHandler): () => void {
  escapeHandlers.push(handler);
  return () => {
    const at = escapeHandlers.lastIndexOf(handler);
    if (at >= 0) escapeHandlers.splice(at, 1);
  };
}

/** Asks the handlers from the newest to the oldest; true when one of them consumed the key. */
export function runEscapeHandlers(): boolean {
  // A handler may remove itself (or others) while it runs, so walk a copy.
  for (const handler of [...escapeHandlers].reverse()) {
    if (handler()) return true;
  }
  return false;
}

/** True for key presses meant for a text field, which must never reach shortcuts. */
const editableTags = new Set(["INPUT", "TEXTAREA", "SELECT"]);

/** True for key presses meant for a field, which must never reach shortcuts. */
export function isEditableTarget(event: Pick<Event, "target">): boolean {
  const target = event.target;
  if (!(target instanceof Element)) return false;
  if (editableTags.has(target.tagName)) return true;
  if (target instanceof HTMLElement && typeof target.isContentEditable === "boolean") {
    return target.isContentEditable;
  }
  // Without isContentEditable (jsdom), follow the attribute's inheritance by hand.
  const host = target.closest("[contenteditable]");
  return host !== null && host.getAttribute("contenteditable") !== "false";
}
