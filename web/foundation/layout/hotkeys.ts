import { isEditableTarget, runEscapeHandlers } from "../escape";
import { modalOpen } from "./modal";

/** Alt with a digit opens a route. */
export const hotkeyRoutes: Readonly<Record<string, string>> = Object.freeze({
  "1": "/",
  "2": "/ai",
  "3": "/trade",
  "4": "/news",
  "5": "/research",
});

export const NAVIGATE_EVENT = "hotkeys:navigate";

/** "（Alt+3）" for a route that has a hotkey, else an empty text. */
export function hotkeyHint(path: string): string {
  const key = Object.keys(hotkeyRoutes).find((k) => hotkeyRoutes[k] === path);
  return key ? `（Alt+${key}）` : "";
}

/** The digit key's position, whatever character the keyboard layout puts on it with Alt. */
const digitCode = /^Digit(\d)$/;

/** The main window's keys: Escape for whatever is open, Alt+digit for the pages. */
export function handleGlobalKey(event: KeyboardEvent): void {
  // Typing in a field never navigates and never closes anything behind it; nor does any key
  // while a modal dialog covers the page.
  if (isEditableTarget(event) || modalOpen.get()) return;
  if (event.key === "Escape" && !event.ctrlKey && !event.metaKey && !event.altKey) {
    runEscapeHandlers();
    return;
  }
  if (event.altKey && !event.ctrlKey && !event.metaKey) {
    const digit = digitCode.exec(event.code)?.[1];
    const route = digit === undefined ? undefined : hotkeyRoutes[digit];
    if (route === undefined) return;
    event.preventDefault();
    window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail: route }));
  }
}

export function installHotkeys(): () => void {
  window.addEventListener("keydown", handleGlobalKey);
  return () => window.removeEventListener("keydown", handleGlobalKey);
}
