import { createStore } from "../store";

/**
 * Set while a modal dialog (the login dialog) is open: the window's shortcuts then do
 * nothing, so nothing opens or navigates behind it and the focus stays inside it.
 */
export const modalOpen = createStore(false);

/** True for an Enter (or any key) that ends or belongs to an input method's composition. */
export function isComposing(event: Pick<KeyboardEvent, "isComposing" | "keyCode">): boolean {
  // Some engines end the composition before the key event and flag it only by keyCode 229.
  return event.isComposing || event.keyCode === 229;
}
