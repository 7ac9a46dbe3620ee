import { useState } from "react";
import { listKeys } from "../listKeys";
import { colors, fonts, radii } from "../theme";
import type { ToolCall } from "./chatTypes";
import { ToolCallCard } from "./ToolCallCard";
import { overviewToolCalls, summarizeToolArgs, summaryExpanded, toolNamesLine } from "./toolCalls";
import { RowChevron, RowDuration, rowFill } from "./toolRowParts";

export interface ToolCallSummaryProps {
  calls: readonly ToolCall[];
  onApprove: (id: string) => void;
  onReject: (id: string) => void;
  /** Call id → confirmation token already sent; those bars wait for the engine. */
  confirmed?: Readonly<Record<string, string>>;
}

export function ToolCallSummary({ calls, onApprove, onReject, confirmed }: ToolCallSummaryProps) {
  const [choice, setChoice] = useState<boolean | null>(null);
  const o = overviewToolCalls(calls);
  const expanded = summaryExpanded(o, choice);
  const busy = o.running + o.pending > 0;
  // The morning brief joins the calls of several answers, and the engine may number each
  // answer's calls afresh: an id can come twice in one list.
  const keys = listKeys(calls.map((c) => c.id));
  return (
    <div
      data-testid="chat.toolSummary"
      style={{
        marginTop: 10,
        borderRadius: radii.btn,
        border: `1px solid ${o.awaiting ? "rgba(245,71,92,0.3)" : colors.line}`,
        background: colors.surface,
      }}
    >
      <button
        type="button"
        title={expanded ? "收起工具调用明细" : "展开工具调用明细"}
        onClick={() => setChoice(!expanded)}
        style={{
          display: "flex",
          alignItems: "center",
          gap: 8,
          width: "100%",
          padding: "7px 10px",
          fontSize: 11.5,
          textAlign: "left",
        }}
      >
        <span
          style={{
            width: 6,
            height: 6,
            borderRadius: "50%",
            flexShrink: 0,
            background: o.color,
            boxShadow: busy ? `0 0 0 3px color-mix(in srgb, ${o.color} 25%, transparent)` : "none",
          }}
        />
        <span style={{ color: colors.text2, flexShrink: 0 }}>{calls.length} 个工具调用</span>
        {o.writes > 0 && (
          <span
            style={{
              fontSize: 10,
              padding: "1px 6px",
              borderRadius: 5,
              color: colors.warn,
              background: "rgba(245,165,36,0.14)",
              flexShrink: 0,
            }}
          >
            含 {o.writes} 个写操作
          </span>
        )}
        <span style={{ fontFamily: fonts.mono, ...rowFill }}>{toolNamesLine(o.names)}</span>
        {o.running > 0 && <span className="spinner" style={{ width: 10, height: 10 }} />}
        <span style={{ color: o.color, flexShrink: 0 }}>{o.label}</span>
        {o.totalMs > 0 && <RowDuration ms={o.totalMs} />}
        <RowChevron open={expanded} />
      </button>
      {expanded && (
        <div style={{ display: "flex", flexDirection: "column", gap: 5, padding: "0 8px 8px" }}>
          {calls.map((call, i) => (
            <ToolCallCard
              key={keys[i]}
              call={call}
              summary={summarizeToolArgs(call)}
              onApprove={onApprove}
              onReject={onReject}
              confirming={confirmed?.[call.id] !== undefined}
            />
          ))}
        </div>
      )}
    </div>
  );
}
