import { useMarketSession } from "../marketSession";
import { colors, radii } from "../theme";
import { sessionPillText } from "./sessionPillText";

export function SessionPill() {
  const session = useMarketSession();
  const text = sessionPillText(session);
  if (!text) return null;
  const open = session.state === "open";
  const dot = open ? colors.down : session.state === "break" ? colors.warn : colors.text4;
  return (
    <div
      data-testid="topbar.session"
      title={text.tooltip || undefined}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 7,
        height: 28,
        padding: "0 11px",
        borderRadius: radii.chip,
        background: colors.card,
        border: `1px solid ${colors.line}`,
        whiteSpace: "nowrap",
        flexShrink: 0,
      }}
    >
      <span
        className={open ? "dot-live" : undefined}
        style={{ width: 6, height: 6, borderRadius: "50%", background: dot, flexShrink: 0 }}
      />
      <span style={{ fontSize: 12, fontWeight: 500, color: colors.text2 }}>{text.main}</span>
      {text.secondary && (
        <span className="tnum" style={{ fontSize: 10.5, color: colors.text4 }}>
          {text.secondary}
        </span>
      )}
    </div>
  );
}
