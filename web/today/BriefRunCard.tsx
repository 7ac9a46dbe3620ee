import { useState } from "react";

import { MarkdownView } from "../foundation/chat/MarkdownView";
import { ToolCallSummary } from "../foundation/chat/ToolCallSummary";
import { formatAgo } from "../foundation/format";
import { colors, radii } from "../foundation/theme";
import { isSameLocalDay, type BriefRun } from "./morningBrief";

export interface BriefRunCardProps {
  run: BriefRun;
  onGo: (to: string) => void;
  onApprove: (id: string) => void;
  onReject: (id: string) => void;
  confirmed?: Readonly<Record<string, string>>;
}

const doneColor = "rgb(80,200,120)";

function ChatLink({ onGo }: { onGo: (to: string) => void }) {
  return (
    <button
      type="button"
      onClick={() => onGo("/ai")}
      style={{ fontSize: 11.5, color: colors.primarySoft, flexShrink: 0 }}
    >
      去 AI 对话查看 →
    </button>
  );
}

export function BriefRunCard({ run, onGo, onApprove, onReject, confirmed }: BriefRunCardProps) {
  const [expanded, setExpanded] = useState(true);
  const calls = run.toolCalls;

  if (!isSameLocalDay(run.at)) {
    return (
      <div
        data-testid="brief.run"
        style={{ display: "flex", gap: 8, fontSize: 11.5, color: colors.text4, marginTop: 10 }}
      >
        <span>
          上次处理 · {formatAgo(run.at)}
          {calls.length > 0 && `· 当时调用 ${calls.length} 次工具`}
        </span>
        <span style={{ flex: 1 }} />
        <ChatLink onGo={onGo} />
      </div>
    );
  }

  const failed = run.error !== null;
  const done = !run.running && !failed;
  const pending = calls.some((c) => c.status === "pending");
  const state = run.running
    ? pending
      ? "有一个对外动作等你确认"
      : "AI 正在逐条处理…"
    : failed
      ? "处理中断"
      : "处理完成";
  const finished = calls.filter((c) => c.status === "done").length;
  const showAnswer = run.answer !== null && (run.running || expanded);

  return (
    <div
      data-testid="brief.run"
      style={{
        marginTop: 10,
        padding: 10,
        borderRadius: radii.card,
        border: "1px solid rgba(76,125,255,0.22)",
        background: "rgba(76,125,255,0.05)",
      }}
    >
      <div style={{ display: "flex", alignItems: "center", gap: 8, fontSize: 12 }}>
        {run.running ? (
          <span className="spinner" style={{ width: 10, height: 10 }} />
        ) : failed ? (
          <span style={{ color: colors.up }}>✕</span>
        ) : (
          <span style={{ color: doneColor }}>✓</span>
        )}
        <span data-testid="brief.run.state" style={{ color: colors.text1, fontWeight: 500 }}>
          {state}
        </span>
        {calls.length > 0 && (
          <span style={{ color: colors.text4 }}>
            已调用 {finished}/{calls.length} 次工具
          </span>
        )}
        {done && run.answer && (
          <button
            type="button"
            onClick={() => setExpanded((e) => !e)}
            style={{ fontSize: 11.5, color: colors.text3 }}
          >
            {expanded ? "收起" : "展开结论"}
          </button>
        )}
        <span style={{ flex: 1 }} />
        <ChatLink onGo={onGo} />
      </div>
      {calls.length > 0 && (
        <ToolCallSummary
          calls={calls}
          onApprove={onApprove}
          onReject={onReject}
          confirmed={confirmed}
        />
      )}
      {showAnswer && run.answer && (
        <div
          data-testid="brief.run.answer"
          style={{
            marginTop: 8,
            maxHeight: run.running ? 200 : 280,
            overflow: "auto",
            userSelect: "text",
            fontSize: 12.5,
          }}
        >
          <MarkdownView
            text={run.answer.content}
            growing={run.running}
            trailing={run.running ? <span className="cursor-blink">▍</span> : undefined}
          />
        </div>
      )}
      {failed && <div style={{ marginTop: 6, fontSize: 12, color: colors.up }}>{run.error}</div>}
    </div>
  );
}
