import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

import { pushEscapeHandler } from "../escape";
import { listKeys } from "../listKeys";
import { colors, radii } from "../theme";

export interface SelectOption<T extends string = string> {
  value: T;
  label: ReactNode;
  hint?: ReactNode;
}

export interface SelectProps<T extends string> {
  value: T;
  options: readonly SelectOption<T>[];
  onChange: (value: T) => void;
  width?: number;
  align?: "left" | "right";
}

export function Select<T extends string>({
  value,
  options,
  onChange,
  width,
  align = "left",
}: SelectProps<T>) {
  const [open, setOpen] = useState(false);
  const [hovered, setHovered] = useState<T | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);

  // Bound and unbound at commit: an Escape pressed right after the one that closed the list
  // belongs to what lies below it.
  useLayoutEffect(() => {
    if (!open) return;
    const pressOutside = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || !rootRef.current?.contains(event.target)) {
        setOpen(false);
      }
    };
    // Capture, so that a press on something that stops propagation still closes the list.
    document.addEventListener("mousedown", pressOutside, true);
    const removeEscape = pushEscapeHandler(() => {
      setOpen(false);
      return true;
    });
    return () => {
      document.removeEventListener("mousedown", pressOutside, true);
      removeEscape();
    };
  }, [open]);

  const current = options.find((o) => o.value === value);
  // Options are often built from the engine's lists, which may repeat a value.
  const keys = listKeys(options.map((o) => o.value));

  return (
    <div ref={rootRef} style={{ position: "relative", display: "inline-block", width }}>
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => {
          setHovered(null);
          setOpen((o) => !o);
        }}
        style={{
          display: "flex",
          alignItems: "center",
          gap: 8,
          width: "100%",
          height: 30,
          padding: "0 10px",
          borderRadius: radii.btn,
          border: `1px solid ${open ? colors.primary : colors.line}`,
          background: colors.block,
          color: colors.text2,
          fontSize: 12,
          whiteSpace: "nowrap",
        }}
      >
        <span
          style={{
            flex: 1,
            minWidth: 0,
            overflow: "hidden",
            textOverflow: "ellipsis",
            textAlign: "left",
          }}
        >
          {current ? current.label : "—"}
        </span>
        <svg
          width={10}
          height={10}
          viewBox="0 0 10 10"
          aria-hidden="true"
          style={{ flexShrink: 0, transform: open ? "rotate(180deg)" : undefined }}
        >
          <path
            d="M2 3.5 5 6.5 8 3.5"
            fill="none"
            stroke={colors.text4}
            strokeWidth={1.5}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
      </button>
      {open && (
        <div
          role="listbox"
          style={{
            position: "absolute",
            top: "calc(100% + 4px)",
            ...(align === "right" ? { right: 0 } : { left: 0 }),
            zIndex: 1000,
            minWidth: "100%",
            maxHeight: 300,
            overflowY: "auto",
            padding: 4,
            borderRadius: radii.chip,
            border: `1px solid ${colors.lineStrong}`,
            background: colors.hover,
            boxShadow: "0 12px 32px rgba(0,0,0,0.45)",
          }}
        >
          {options.map((option, i) => {
            const selected = option.value === value;
            return (
              <button
                key={keys[i]}
                type="button"
                role="option"
                aria-selected={selected}
                onClick={() => {
                  onChange(option.value);
                  setOpen(false);
                }}
                onMouseEnter={() => setHovered(option.value)}
                onMouseLeave={() => setHovered(null)}
                style={{
                  display: "flex",
                  alignItems: "center",
                  gap: 12,
                  width: "100%",
                  minHeight: 28,
                  padding: "4px 8px",
                  borderRadius: 7,
                  fontSize: 12,
                  whiteSpace: "nowrap",
                  textAlign: "left",
                  color: selected ? colors.primarySoft : colors.text2,
                  fontWeight: selected ? 600 : 400,
                  background: selected
                    ? "rgba(76,125,255,0.16)"
                    : hovered === option.value
                      ? "rgba(255,255,255,0.05)"
                      : "transparent",
                }}
              >
                <span>{option.label}</span>
                {option.hint != null && (
                  <span style={{ marginLeft: "auto", fontSize: 10, color: colors.text5 }}>
                    {option.hint}
                  </span>
                )}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
