import { createStore, useStore } from "./store";

const openFlag = createStore(false);

/** Whether the command palette is shown; one per page. */
export const palette = {
  open: () => openFlag.set(true),
  close: () => openFlag.set(false),
  isOpen: () => openFlag.get(),
  subscribe: openFlag.subscribe,
  useOpen: () => useStore(openFlag),
};
