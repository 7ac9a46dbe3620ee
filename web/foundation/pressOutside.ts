import { useEffect, type RefObject } from "react";

/** While `open`, a mouse press outside every `inside` element closes the popup. */
export function useCloseOnPressOutside(
  open: boolean,
  setOpen: (open: boolean) => void,
  ...inside: readonly RefObject<Element | null>[]
): void {
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      const target = event.target;
      if (target instanceof Node && inside.some((ref) => ref.current?.contains(target))) return;
      setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
    // The refs are stable objects; only their current elements change.
  }, [open, setOpen]);
}
