import type { CSSProperties, ReactNode } from "react";

import { colors, radii } from "../theme";

export interface TabItem<T extends string = string> {
  value: T;
  label: ReactNode;
}

export interface TabsProps<T extends string> {
  items: readonly TabItem<T>[];
  value: T;
  /** Called for every click, the selected tab included, so that callers can flip a sort order. */
  onChange: (value: T) => void;
  style?: CSSProperties;
  variant?: "solid" | "plain";
}

const solidTab = (selected: boolean): CSSProperties => ({
  flex: 1,
  minWidth: 0,
  height: 32,
  padding: "0 8px",
  borderRadius: radii.btn,
  fontSize: 12,
  fontWeight: selected ? 600 : 500,
  whiteSpace: "nowrap",
  color: selected ? colors.primarySoft : colors.text3,
  background: selected ? "rgba(76,125,255,0.16)" : "transparent",
});

const plainTab = (selected: boolean): CSSProperties => ({
  height: 26,
  padding: "0 8px",
  borderRadius: 6,
  fontSize: 11,
  whiteSpace: "nowrap",
  color: selected ? colors.text1 : colors.text4,
  background: selected ? colors.hover : "transparent",
});

export function Tabs<T extends string>({
  items,
  value,
  onChange,
  style,
  variant = "solid",
}: TabsProps<T>) {
  const solid = variant === "solid";
  return (
    <div
      role="tablist"
      style={{
        display: "flex",
        alignItems: "center",
        ...(solid
          ? { gap: 4, padding: 4, background: colors.block, borderRadius: radii.card }
          : { gap: 2 }),
        ...style,
      }}
    >
      {items.map((item) => {
        const selected = item.value === value;
        return (
          <button
            key={item.value}
            type="button"
            role="tab"
            aria-selected={selected}
            className={solid ? undefined : "mono"}
            onClick={() => onChange(item.value)}
            style={solid ? solidTab(selected) : plainTab(selected)}
          >
            {item.label}
          </button>
        );
      })}
    </div>
  );
}
