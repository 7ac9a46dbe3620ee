import { useState } from "react";
import { colors, fonts, radii } from "../theme";
import type { ToolCall } from "./chatTypes";
import { RiskBadge } from "./RiskBadge";
import { toolRiskLevels, toolStatusLook, waitsForConfirmation } from "./toolCalls";
import { RowChevron, RowDuration, rowFill } from "./toolRowParts";

export interface ToolCallCardProps {
  call: ToolCall;
  onApprove: (id: string) => void;
  onReject: (id: string) => void;
  summary: string;
  /** The confirmation went out and its answer has not arrived yet. */
  confirming?: boolean;
}

const mono = { fontFamily: fonts.mono, fontVariantNumeric: "tabular-nums" } as const;

const detailBox = {
  ...mono,
  margin: 0,
  padding: "6px 8px",
  borderRadius: 6,
  fontSize: 11,
  lineHeight: 1.5,
  whiteSpace: "pre-wrap",
  wordBreak: "break-all",
} as const;

const heading = { fontSize: 10.5, color: colors.text4, margin: "8px 0 4px" } as const;

function asText(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value, null, 2);
}

export function ToolCallCard({
  call,
  onApprove,
  onReject,
  summary,
  confirming,
}: ToolCallCardProps) {
  const [open, setOpen] = useState(false);
  const awaiting = waitsForConfirmation(call);
  const status = toolStatusLook(call);
  return (
    <div
      data-testid="chat.toolCall"
      data-status={call.status}
      style={{
        background: colors.block,
        borderRadius: radii.btn,
        border: `1px solid ${awaiting || call.status === "failed" ? "rgba(245,71,92,0.3)" : colors.line}`,
        overflow: "hidden",
      }}
    >
      <button
        type="button"
        onClick={() => setOpen((v) => !v)}
        style={{
          display: "flex",
          alignItems: "center",
          gap: 8,
          width: "100%",
          padding: "7px 10px",
          textAlign: "left",
          fontSize: 11.5,
        }}
      >
        <RiskBadge risk={call.risk} />
        <span style={{ ...mono, color: colors.text2, flexShrink: 0 }}>{call.name}</span>
        <span title={summary} style={{ ...mono, ...rowFill }}>
          {summary}
        </span>
        {call.duration_ms !== undefined && <RowDuration ms={call.duration_ms} />}
        <span style={{ display: "inline-flex", alignItems: "center", gap: 5, color: status.color }}>
          {call.status === "running" && (
            <span className="spinner" style={{ width: 10, height: 10 }} />
          )}
          {status.label}
        </span>
        <RowChevron open={open} />
      </button>
      {open && (
        <div
          data-selectable
          style={{ padding: "0 10px 10px", borderTop: `1px solid ${colors.line}` }}
        >
          <pre style={{ ...detailBox, color: colors.text3, padding: "8px 0 0" }}>
            {JSON.stringify(call.args, null, 2)}
          </pre>
          {call.result !== undefined && (
            <>
              <div style={heading}>结果</div>
              <pre
                style={{
                  ...detailBox,
                  maxHeight: 180,
                  overflow: "auto",
                  background: colors.card,
                  color: colors.text2,
                }}
              >
                {asText(call.result)}
              </pre>
            </>
          )}
          {/* A call blocked without a reason has nothing to say here: no empty red box. */}
          {call.error !== undefined && call.error.trim() !== "" && (
            <>
              <div style={heading}>{call.status === "rejected" ? "为什么没执行" : "错误"}</div>
              <pre style={{ ...detailBox, background: "rgba(245,71,92,0.1)", color: colors.up }}>
                {call.error}
              </pre>
            </>
          )}
          <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 8 }}>
            {toolRiskLevels[call.risk].hint}
          </div>
        </div>
      )}
      {awaiting && (
        <div
          style={{
            display: "flex",
            alignItems: "center",
            gap: 8,
            padding: "8px 10px",
            borderTop: `1px solid ${colors.line}`,
            background: "rgba(245,71,92,0.06)",
          }}
        >
          <span style={{ flex: 1, fontSize: 11.5, color: colors.up }}>
            这是一次对外动作，可能不可撤销
          </span>
          <button
            type="button"
            disabled={confirming}
            onClick={() => onReject(call.id)}
            style={{
              height: 26,
              padding: "0 12px",
              borderRadius: 7,
              fontSize: 12,
              background: colors.block,
              color: colors.text3,
              border: `1px solid ${colors.line}`,
              ...(confirming && { opacity: 0.45, cursor: "not-allowed" }),
            }}
          >
            拒绝
          </button>
          <button
            type="button"
            disabled={confirming}
            onClick={() => onApprove(call.id)}
            style={{
              height: 26,
              padding: "0 12px",
              borderRadius: 7,
              fontSize: 12,
              fontWeight: 600,
              background: colors.up,
              color: "#fff",
              ...(confirming && { opacity: 0.6, cursor: "progress" }),
            }}
          >
            {confirming ? "已确认，等待执行…" : "确认执行"}
          </button>
        </div>
      )}
    </div>
  );
}
