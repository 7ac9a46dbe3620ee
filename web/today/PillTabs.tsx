import { colors } from "../foundation/theme";

export interface PillTabsProps<T extends string> {
  tabs: readonly (readonly [T, string])[];
  value: T;
  onChange: (value: T) => void;
  fontSize: number;
  marginBottom: number;
}

/** Small text tabs above a news card's body; the chosen one sits on a lifted pill. */
export function PillTabs<T extends string>({
  tabs,
  value,
  onChange,
  fontSize,
  marginBottom,
}: PillTabsProps<T>) {
  return (
    <div role="tablist" style={{ display: "flex", gap: 4, marginBottom }}>
      {tabs.map(([id, label]) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={value === id}
          onClick={() => onChange(id)}
          style={{
            padding: "2px 8px",
            borderRadius: 6,
            fontSize,
            color: value === id ? colors.text1 : colors.text4,
            background: value === id ? colors.hover : "transparent",
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
