import { useEffect } from "react";

import { navigate } from "../router";
import { NAVIGATE_EVENT } from "./hotkeys";

/** Opens the route that a "hotkeys:navigate" event names. */
export function HotkeyNavigator() {
  useEffect(() => {
    const open = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (typeof detail === "string") navigate(detail);
    };
    window.addEventListener(NAVIGATE_EVENT, open);
    return () => window.removeEventListener(NAVIGATE_EVENT, open);
  }, []);
  return null;
}
