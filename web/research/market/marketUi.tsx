import type { CSSProperties, KeyboardEvent, ReactNode } from "react";

import { colors, fonts } from "../../foundation/theme";
import { Tag } from "../../foundation/ui/Tag";

export function RailGroupTitle({ title, hint }: { title: ReactNode; hint?: ReactNode }) {
  return (
    <div style={{ padding: "10px 12px 4px", fontSize: 11, color: colors.text3 }}>
      {title}
      {hint != null && <span style={{ marginLeft: 6, color: colors.text5 }}>{hint}</span>}
    </div>
  );
}

export function EmptyNote({ text, big = false }: { text: ReactNode; big?: boolean }) {
  return (
    <div
      data-testid="market.empty"
      style={{
        padding: big ? "80px 24px" : "24px 12px",
        textAlign: "center",
        fontSize: big ? 13 : 11.5,
        color: colors.text4,
        lineHeight: 1.7,
      }}
    >
      {text}
    </div>
  );
}

export interface ViewButton<T extends string> {
  value: T;
  label: ReactNode;
  title?: string;
}

export function ViewButtons<T extends string>({
  items,
  value,
  onChange,
}: {
  items: readonly ViewButton<T>[];
  /** None of the buttons is active when the value is none of theirs. */
  value: T | null;
  onChange: (value: T) => void;
}) {
  return (
    <div style={{ display: "flex", gap: 6 }}>
      {items.map((item) => (
        <button
          key={item.value}
          type="button"
          title={item.title}
          aria-pressed={item.value === value}
          onClick={() => onChange(item.value)}
          style={toggleLook(item.value === value, 26)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

export const toggleLook = (active: boolean, height = 24): CSSProperties => ({
  height,
  padding: "0 10px",
  borderRadius: 7,
  fontSize: 11.5,
  whiteSpace: "nowrap",
  border: `1px solid ${active ? "rgba(76,125,255,.32)" : colors.line}`,
  background: active ? "rgba(76,125,255,.14)" : "transparent",
  color: active ? colors.text1 : colors.text3,
});

export interface FooterCell {
  label: ReactNode;
  value: ReactNode;
  valueColor?: string;
  line: ReactNode;
  lineColor?: string;
}

/** The row of figures under a market view. */
export function FooterCells({ cells }: { cells: readonly FooterCell[] }) {
  return (
    <div
      style={{
        display: "grid",
        gridTemplateColumns: `repeat(${cells.length}, minmax(0, 1fr))`,
        gap: 8,
        marginTop: 12,
      }}
    >
      {cells.map((cell, i) => (
        <div
          key={i}
          style={{ padding: "8px 10px", background: colors.block, borderRadius: 9, minWidth: 0 }}
        >
          <div style={{ fontSize: 10.5, color: colors.text4 }}>{cell.label}</div>
          <div
            style={{
              fontFamily: fonts.mono,
              fontSize: 15,
              fontWeight: 600,
              color: cell.valueColor ?? colors.text1,
            }}
          >
            {cell.value}
          </div>
          <div
            style={{
              fontSize: 10,
              color: cell.lineColor ?? colors.text5,
              whiteSpace: "nowrap",
              overflow: "hidden",
              textOverflow: "ellipsis",
            }}
          >
            {cell.line}
          </div>
        </div>
      ))}
    </div>
  );
}

/** One clickable row of a rail; the current one carries a blue bar along its left edge. */
export function RailRow({
  current,
  onClick,
  height = 42,
  children,
  testId,
}: {
  current: boolean;
  onClick: () => void;
  height?: number;
  children: ReactNode;
  testId?: string;
}) {
  return (
    <button
      type="button"
      data-testid={testId}
      aria-current={current || undefined}
      onClick={onClick}
      style={{
        position: "relative",
        display: "flex",
        alignItems: "center",
        gap: 8,
        width: "100%",
        height,
        padding: "0 10px 0 12px",
        textAlign: "left",
        background: current ? "rgba(76,125,255,.13)" : "transparent",
        boxShadow: current ? `inset 2px 0 0 ${colors.primary}` : undefined,
      }}
    >
      {children}
    </button>
  );
}

/** A rail entry that cannot be opened: dimmed, with why on hover and a tag saying what it is. */
export function RailUnavailableRow({
  name,
  why,
  detail,
  tag,
  testId,
}: {
  name: string;
  why?: string;
  detail: ReactNode;
  tag: string;
  testId?: string;
}) {
  return (
    <div
      title={why}
      data-testid={testId}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        height: 42,
        padding: "0 10px 0 12px",
        opacity: 0.5,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ ...ellipsis, fontSize: 12.5, color: colors.text2 }}>{name}</div>
        <div style={{ ...ellipsis, fontSize: 10, color: colors.text5 }}>{detail}</div>
      </div>
      <Tag size="sm">{tag}</Tag>
    </div>
  );
}

export const ellipsis: CSSProperties = {
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
};

/** The dark panel that charts sit on. */
export const chartPanel: CSSProperties = {
  background: "#0E1116",
  borderRadius: 10,
  padding: 6,
};

/**
 * Makes a row that is not a control (a table row) reachable with Tab and usable with Enter or
 * Space, as a button would be.
 */
export function pressable(action: () => void) {
  return {
    tabIndex: 0,
    onClick: action,
    onKeyDown: (event: KeyboardEvent) => {
      if (event.target !== event.currentTarget) return;
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        action();
      }
    },
  };
}
