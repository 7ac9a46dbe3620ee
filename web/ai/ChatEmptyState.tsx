import { useState } from "react";
import { colors } from "../foundation/theme";
import { suggestedQuestions } from "./chatPage";

function SuggestionItem({ text, onPick }: { text: string; onPick: () => void }) {
  const [hover, setHover] = useState(false);
  return (
    <button
      type="button"
      onClick={onPick}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        width: "100%",
        maxWidth: 460,
        padding: "9px 14px",
        borderRadius: 9,
        textAlign: "left",
        fontSize: 13,
        color: colors.text2,
        background: hover ? colors.block : "transparent",
        border: `1px solid ${hover ? colors.lineStrong : colors.line}`,
      }}
    >
      {text}
    </button>
  );
}

export function ChatEmptyState({
  unconfigured,
  onPick,
}: {
  unconfigured: boolean;
  onPick: (question: string) => void;
}) {
  return (
    <div
      data-testid="chat.empty"
      style={{
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        gap: 8,
        paddingTop: 56,
      }}
    >
      <div style={{ fontSize: 17, fontWeight: 600, color: colors.text1 }}>有什么需要我做的？</div>
      <div
        style={{
          fontSize: 12.5,
          color: colors.text4,
          textAlign: "center",
          lineHeight: 1.8,
          marginBottom: 10,
        }}
      >
        我能查你的持仓、跑筛选、看预警引擎的状态。
        <br />
        涉及对外的动作（发通知、下单、调外部服务）会先让你确认 —— 我不会自己替你做决定。
        {unconfigured && (
          <>
            <br />
            <span style={{ color: colors.warn }}>当前后端不可用，下面的问题点不动。</span>
          </>
        )}
      </div>
      {suggestedQuestions.map((q) => (
        <SuggestionItem key={q} text={q} onPick={() => onPick(q)} />
      ))}
    </div>
  );
}
