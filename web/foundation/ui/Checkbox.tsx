import { colors } from "../theme";

export interface CheckboxProps {
  checked: boolean;
  onChange: () => void;
  /** Accessible name when no visible label is tied to the box. */
  label?: string;
}

export function Checkbox({ checked, onChange, label }: CheckboxProps) {
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange()}
      style={{
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        flexShrink: 0,
        width: 14,
        height: 14,
        padding: 0,
        borderRadius: 4,
        border: `1px solid ${checked ? colors.primary : colors.lineStrong}`,
        background: checked ? colors.primary : "transparent",
      }}
    >
      {checked && (
        <svg width={10} height={10} viewBox="0 0 10 10" aria-hidden="true">
          <path
            d="M2 5.2 4.2 7.3 8 3"
            fill="none"
            stroke="#fff"
            strokeWidth={1.6}
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
      )}
    </button>
  );
}
