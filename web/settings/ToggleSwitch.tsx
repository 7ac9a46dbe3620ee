import { colors } from "../foundation/theme";

export interface ToggleSwitchProps {
  on: boolean;
  onChange: (on: boolean) => void;
  label?: string;
  id?: string;
}

export function ToggleSwitch({ on, onChange, label, id }: ToggleSwitchProps) {
  return (
    <button
      id={id}
      type="button"
      aria-pressed={on}
      aria-label={label}
      onClick={() => onChange(!on)}
      style={{
        position: "relative",
        width: 40,
        height: 23,
        padding: 0,
        borderRadius: 12,
        background: on ? colors.primary : colors.block,
        border: `1px solid ${colors.lineStrong}`,
        transition: "background 150ms",
      }}
    >
      <span
        style={{
          position: "absolute",
          top: 2,
          left: 2,
          width: 17,
          height: 17,
          borderRadius: "50%",
          background: "#fff",
          transform: on ? "translateX(17px)" : "none",
          transition: "transform 150ms",
        }}
      />
    </button>
  );
}
