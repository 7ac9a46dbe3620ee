import { memo } from "react";
import { formatClock } from "../foundation/format";
import { colors } from "../foundation/theme";
import type { ChatMessage } from "../foundation/chat/chatTypes";
import { domainLabel } from "./chatPage";
import { MarkdownView } from "../foundation/chat/MarkdownView";
import { RefChip } from "../foundation/chat/RefChip";
import type { StreamedText } from "../foundation/chat/streamText";
import { ToolCallSummary } from "../foundation/chat/ToolCallSummary";

export interface ChatBubbleProps {
  message: ChatMessage;
  onApprove: (id: string) => void;
  onReject: (id: string) => void;
  confirmed: Readonly<Record<string, string>>;
  /** The message's text while it streams, as the pieces it came in. */
  live?: StreamedText;
}

const avatarBase = {
  width: 26,
  height: 26,
  borderRadius: 8,
  flexShrink: 0,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  fontSize: 12,
  fontWeight: 600,
} as const;

/** One element for every render, so that the blocks it is handed to can skip rendering. */
const cursor = <span className="cursor-blink">▍</span>;

export const ChatBubble = memo(function ChatBubble({
  message,
  onApprove,
  onReject,
  confirmed,
  live,
}: ChatBubbleProps) {
  if (message.role === "system") {
    return (
      <div
        data-testid="chat.note"
        data-selectable
        style={{
          padding: "8px 12px",
          borderRadius: 9,
          fontSize: 12.5,
          color: colors.up,
          background: "rgba(245,71,92,0.08)",
          border: "1px solid rgba(245,71,92,0.25)",
          whiteSpace: "pre-wrap",
        }}
      >
        {message.content}
      </div>
    );
  }
  const user = message.role === "user";
  return (
    <div data-testid={user ? "chat.user" : "chat.assistant"} style={{ display: "flex", gap: 10 }}>
      {user ? (
        <div style={{ ...avatarBase, color: colors.purple, background: "rgba(183,155,255,0.18)" }}>
          T
        </div>
      ) : (
        <div
          style={{
            ...avatarBase,
            color: "#fff",
            background: `linear-gradient(135deg, ${colors.primary}, ${colors.purple})`,
          }}
        >
          ✦
        </div>
      )}
      <div style={{ flex: 1, minWidth: 0 }}>
        <div
          style={{ display: "flex", alignItems: "center", gap: 8, fontSize: 12, marginBottom: 4 }}
        >
          <span style={{ fontWeight: 600, color: colors.text2 }}>{user ? "你" : "Orvel"}</span>
          {message.domain && (
            <span
              style={{
                fontSize: 10,
                padding: "1px 6px",
                borderRadius: 5,
                color: colors.primarySoft,
                background: "rgba(76,125,255,0.14)",
              }}
            >
              {domainLabel(message.domain)}
            </span>
          )}
          <span className="mono" style={{ color: colors.text5, fontSize: 10.5 }}>
            {formatClock(message.created_at)}
          </span>
        </div>
        {message.refs.length > 0 && (
          <div style={{ display: "flex", flexWrap: "wrap", gap: 6, marginBottom: 6 }}>
            {message.refs.map((ref, i) => (
              <RefChip key={i} item={ref} />
            ))}
          </div>
        )}
        <div data-selectable style={{ fontSize: 13.5, color: colors.text2 }}>
          <MarkdownView
            text={live ?? message.content}
            growing={message.streaming === true}
            trailing={message.streaming ? cursor : undefined}
          />
        </div>
        {message.tool_calls.length > 0 && (
          <ToolCallSummary
            calls={message.tool_calls}
            onApprove={onApprove}
            onReject={onReject}
            confirmed={confirmed}
          />
        )}
      </div>
    </div>
  );
});
