import type { ReactNode } from "react";

import { colors, radii } from "../../foundation/theme";

export function FormField({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label style={{ display: "flex", flexDirection: "column", gap: 6 }}>
      <span style={{ fontSize: 11.5, color: colors.text4 }}>{label}</span>
      {children}
    </label>
  );
}

export function RoleTag({ admin }: { admin: boolean }) {
  return (
    <span
      style={{
        display: "inline-block",
        padding: "2px 8px",
        borderRadius: radii.tag,
        fontSize: 11,
        color: admin ? "#7FA3FF" : colors.ok,
        background: admin ? "rgba(76,125,255,.14)" : "rgba(53,214,200,.12)",
      }}
    >
      {admin ? "管理员" : "子账号"}
    </span>
  );
}

export interface SwitchRowProps {
  label: string;
  hint: string;
  on: boolean;
  danger?: boolean;
  /** Takes no flip, e.g. while the form it belongs to is being saved. */
  disabled?: boolean;
  onChange: (on: boolean) => void;
}

// A label, so that a click on the text flips the switch as on any labelled control.
export function SwitchRow({ label, hint, on, danger, disabled, onChange }: SwitchRowProps) {
  const fill = danger ? colors.up : colors.primary;
  return (
    <label
      data-testid="switchRow"
      style={{
        display: "flex",
        alignItems: "center",
        gap: 12,
        padding: "10px 12px",
        borderRadius: radii.btn,
        border: `1px solid ${danger && on ? "rgba(245,71,92,.35)" : colors.line}`,
        cursor: disabled ? "not-allowed" : "pointer",
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 12.5, color: colors.text1 }}>{label}</div>
        <div style={{ marginTop: 2, fontSize: 11, color: colors.text5 }}>{hint}</div>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={label}
        disabled={disabled}
        onClick={() => onChange(!on)}
        style={{
          position: "relative",
          width: 34,
          height: 19,
          flexShrink: 0,
          padding: 0,
          borderRadius: 10,
          background: on ? fill : colors.block,
          border: `1px solid ${colors.lineStrong}`,
        }}
      >
        <span
          style={{
            position: "absolute",
            top: 1,
            left: 1,
            width: 15,
            height: 15,
            borderRadius: "50%",
            background: "#fff",
            transform: on ? "translateX(15px)" : "none",
            transition: "transform 150ms",
          }}
        />
      </button>
    </label>
  );
}

export function StatCell({ label, value }: { label: string; value: string }) {
  return (
    <div
      style={{
        flex: 1,
        padding: "8px 10px",
        borderRadius: radii.btn,
        background: colors.block,
      }}
    >
      <div style={{ fontSize: 11, color: colors.text4 }}>{label}</div>
      <div style={{ marginTop: 3, fontSize: 13, fontWeight: 600, color: colors.text1 }}>
        {value}
      </div>
    </div>
  );
}

export const inputStyle = {
  height: 32,
  padding: "0 10px",
  fontSize: 12.5,
  color: colors.text1,
  background: colors.canvas,
  border: `1px solid ${colors.line}`,
  borderRadius: radii.btn,
} as const;

export function FooterButton({
  children,
  tone,
  disabled,
  onClick,
}: {
  children: ReactNode;
  tone: "plain" | "primary" | "danger";
  disabled?: boolean;
  onClick: () => void;
}) {
  const background =
    tone === "primary" ? colors.primary : tone === "danger" ? colors.up : colors.block;
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      style={{
        flex: 1,
        height: 34,
        borderRadius: radii.btn,
        fontSize: 12.5,
        fontWeight: 600,
        background,
        color: tone === "plain" ? colors.text2 : "#fff",
        ...(disabled && { opacity: 0.45, cursor: "not-allowed" }),
      }}
    >
      {children}
    </button>
  );
}

/** The faint red box of the destructive dialogs. */
export function DangerBox({ children }: { children: ReactNode }) {
  return (
    <div
      style={{
        padding: "10px 12px",
        borderRadius: radii.btn,
        background: "rgba(245,71,92,.07)",
        border: "1px solid rgba(245,71,92,.25)",
        fontSize: 12,
        lineHeight: 1.7,
        color: colors.text2,
      }}
    >
      {children}
    </div>
  );
}
