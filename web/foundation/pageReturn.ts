/** A restored window raises both events at once; within this span they count as one return. */
const sameReturnMs = 1000;

/**
 * Calls `fn` when the window comes back into view or regains focus, once for both events.
 * Returns the function that stops listening.
 */
export function onPageReturn(fn: () => void): () => void {
  let last = -Infinity;
  const returned = () => {
    if (document.visibilityState !== "visible") return;
    const now = Date.now();
    if (now - last < sameReturnMs) return;
    last = now;
    fn();
  };
  document.addEventListener("visibilitychange", returned);
  window.addEventListener("focus", returned);
  return () => {
    document.removeEventListener("visibilitychange", returned);
    window.removeEventListener("focus", returned);
  };
}
