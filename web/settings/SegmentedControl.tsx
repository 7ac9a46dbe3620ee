import { colors, radii } from "../foundation/theme";

export interface SegmentedOption<T extends string> {
  value: T;
  label: string;
}

export interface SegmentedControlProps<T extends string> {
  value: string;
  options: readonly SegmentedOption<T>[];
  onChange: (value: T) => void;
  disabled?: boolean;
}

export function SegmentedControl<T extends string>({
  value,
  options,
  onChange,
  disabled,
}: SegmentedControlProps<T>) {
  return (
    <div
      role="group"
      style={{
        display: "inline-flex",
        padding: 2,
        gap: 2,
        background: colors.block,
        borderRadius: radii.btn,
      }}
    >
      {options.map((option) => {
        const chosen = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={chosen}
            disabled={disabled}
            onClick={() => onChange(option.value)}
            style={{
              height: 26,
              padding: "0 12px",
              borderRadius: radii.btn - 2,
              fontSize: 12,
              background: chosen ? colors.primary : "transparent",
              color: chosen ? "#fff" : colors.text3,
              fontWeight: chosen ? 700 : 400,
              ...(disabled && { opacity: 0.5, cursor: "not-allowed" }),
            }}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
