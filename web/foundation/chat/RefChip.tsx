import { colors } from "../theme";
import type { ChatRef } from "./chatTypes";

const refTags: Readonly<
  Record<ChatRef["type"], { tag: string; color: string; background: string }>
> = {
  news: { tag: "资讯原文", color: colors.primarySoft, background: "rgba(76,125,255,0.14)" },
  position: { tag: "持仓", color: colors.up, background: "rgba(245,71,92,0.14)" },
  market: { tag: "行情", color: colors.cyan, background: "rgba(53,214,200,0.14)" },
  research: { tag: "研究", color: colors.primarySoft, background: "rgba(76,125,255,0.14)" },
};

export function RefChip({ item, onRemove }: { item: ChatRef; onRemove?: () => void }) {
  const look = refTags[item.type];
  return (
    <span
      data-testid="chat.refChip"
      title={item.label}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 6,
        height: 22,
        maxWidth: 260,
        padding: "0 8px",
        borderRadius: 11,
        fontSize: 11,
        color: look.color,
        background: look.background,
      }}
    >
      <span style={{ fontWeight: 600, flexShrink: 0 }}>{look.tag}</span>
      <span
        style={{
          color: colors.text2,
          minWidth: 0,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
        }}
      >
        {item.label}
      </span>
      {onRemove && (
        <button
          type="button"
          aria-label="去掉这个引用"
          onClick={onRemove}
          style={{ color: colors.text4, fontSize: 13, lineHeight: 1, flexShrink: 0 }}
        >
          ×
        </button>
      )}
    </span>
  );
}
