import { useId } from "react";

import { colors, radii } from "../foundation/theme";

export interface TextFieldRowProps {
  label: string;
  value: string;
  placeholder?: string;
  type?: "text" | "password";
  onChange: (text: string) => void;
}

export function TextFieldRow({
  label,
  value,
  placeholder,
  type = "text",
  onChange,
}: TextFieldRowProps) {
  const id = useId();
  return (
    <div style={{ display: "flex", alignItems: "center", gap: 10, padding: "5px 0" }}>
      <label htmlFor={id} style={{ width: 110, flexShrink: 0, fontSize: 12, color: colors.text4 }}>
        {label}
      </label>
      <input
        id={id}
        type={type}
        value={value}
        placeholder={placeholder}
        autoComplete={type === "password" ? "off" : undefined}
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
        style={{
          flex: 1,
          minWidth: 0,
          height: 32,
          padding: "0 10px",
          fontSize: 12.5,
          color: colors.text1,
          background: colors.canvas,
          border: `1px solid ${colors.line}`,
          borderRadius: radii.btn,
        }}
      />
    </div>
  );
}
