import { useEffect, useRef, type ReactNode } from "react";

import { pushEscapeHandler } from "../../foundation/escape";

export interface OverlayProps {
  /** The dimming of the layer, e.g. "rgba(4,6,10,.52)". */
  dim: string;
  zIndex: number;
  /** Closing is refused while a write runs. */
  busy: boolean;
  onClose: () => void;
  /** Lays the box out on the layer (centred box, right-hand drawer). */
  align: "center" | "right";
  children: ReactNode;
  label: string;
}

export function Overlay({ dim, zIndex, busy, onClose, align, children, label }: OverlayProps) {
  // Pushed once: re-pushing on every render would put an older layer above a newer one.
  const latest = useRef({ busy, onClose });
  latest.current = { busy, onClose };
  useEffect(
    () =>
      pushEscapeHandler(() => {
        if (!latest.current.busy) latest.current.onClose();
        return true;
      }),
    [],
  );
  return (
    <div
      onClick={(event) => {
        if (event.target === event.currentTarget && !busy) onClose();
      }}
      style={{
        position: "fixed",
        inset: 0,
        zIndex,
        background: dim,
        display: "flex",
        alignItems: align === "center" ? "center" : "stretch",
        justifyContent: align === "center" ? "center" : "flex-end",
      }}
    >
      <div role="dialog" aria-modal="true" aria-label={label} style={{ display: "flex" }}>
        {children}
      </div>
    </div>
  );
}
