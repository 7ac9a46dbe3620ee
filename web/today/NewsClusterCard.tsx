import { useState } from "react";

import { formatAgo } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import type { NewsCluster, NewsItem } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { Tag } from "../foundation/ui/Tag";
import { categoryColor, categoryTone, clusterPaging } from "./newsHub";

export function ClusterActionButton({
  label,
  tooltip,
  primary = false,
  onClick,
}: {
  label: string;
  tooltip?: string;
  primary?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      title={tooltip}
      onClick={onClick}
      style={{
        height: 26,
        padding: "0 10px",
        borderRadius: radii.btn,
        fontSize: 12,
        background: primary ? "rgba(76,125,255,0.16)" : colors.block,
        color: primary ? colors.primarySoft : colors.text3,
      }}
    >
      {label}
    </button>
  );
}

export function NewsItemRow({
  item,
  onChat,
}: {
  item: NewsItem;
  onChat: (item: NewsItem) => void;
}) {
  const [hover, setHover] = useState(false);
  const dot = categoryColor(item.category) ?? colors.text5;
  const symbols = item.symbols ?? [];
  const alsoOn = item.also_on ?? [];
  return (
    <div
      data-testid="news.item"
      role="button"
      tabIndex={0}
      onClick={() => onChat(item)}
      onKeyDown={(e) => {
        if (e.key === "Enter") onChat(item);
      }}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        display: "flex",
        alignItems: "flex-start",
        gap: 8,
        padding: "7px 6px",
        borderRadius: 8,
        cursor: "pointer",
        background: hover ? colors.block : "transparent",
      }}
    >
      <span
        style={{
          width: 5,
          height: 5,
          marginTop: 7,
          borderRadius: "50%",
          flexShrink: 0,
          background: dot,
        }}
      />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div
          data-testid="news.item.title"
          style={{ fontSize: 13, color: colors.text1, overflowWrap: "anywhere" }}
        >
          {item.title}
        </div>
        <div data-testid="news.item.meta" style={{ fontSize: 11, color: colors.text5 }}>
          {item.channel || item.source || "来源未知"} · {formatAgo(item.published_at)}
          {symbols.length > 0 && (
            <>
              {" · "}
              <span style={{ color: colors.cyan }}>{symbols.join(" ")}</span>
            </>
          )}
          {alsoOn.length > 0 && ` · 另有 ${alsoOn.length} 源同报`}
        </div>
      </div>
      {hover && (
        <span style={{ fontSize: 11.5, color: colors.primarySoft, flexShrink: 0 }}>就这条聊 →</span>
      )}
    </div>
  );
}

export interface NewsClusterCardProps {
  cluster: NewsCluster;
  more: NewsItem[] | undefined;
  /** The engine answered a page with nothing new: it has no more to give. */
  ended: boolean;
  loadingMore: boolean;
  onMore: (cluster: NewsCluster) => void;
  onChat: (item: NewsItem) => void;
}

export function NewsClusterCard({
  cluster,
  more,
  ended,
  loadingMore,
  onMore,
  onChat,
}: NewsClusterCardProps) {
  const { items, shown, total, left } = clusterPaging(cluster, more, ended);
  const edge = categoryColor(cluster.category);
  const llm = cluster.relevance_kind === "llm";
  const first = items[0];
  const itemKeys = listKeys(items.map((item) => item.id));
  return (
    <Card pad={14} style={edge ? { borderLeft: `2px solid ${edge}` } : undefined}>
      <div data-testid="news.cluster">
        <div style={{ display: "flex", alignItems: "center", gap: 8, marginBottom: 8 }}>
          <Tag tone={categoryTone(cluster.category)} size="sm">
            {cluster.label}
          </Tag>
          <span data-testid="news.cluster.count" style={{ fontSize: 11.5, color: colors.text4 }}>
            {shown < total ? `${shown} / ${total} 条` : `${total} 条`}
          </span>
          {cluster.unread !== null && cluster.unread > 0 && (
            <span
              style={{
                fontSize: 11,
                padding: "0 6px",
                borderRadius: 5,
                color: colors.up,
                background: "rgba(245,71,92,0.12)",
              }}
            >
              {cluster.unread} 未读
            </span>
          )}
        </div>
        <div
          style={{
            padding: "8px 10px",
            borderRadius: radii.btn,
            background: colors.block,
            marginBottom: 6,
            fontSize: 12,
          }}
        >
          <div style={{ fontSize: 11, color: colors.text4, marginBottom: 2 }}>
            {llm ? (
              "AI 摘要 · 为什么和你有关"
            ) : (
              <>
                规则判断 · 为什么和你有关 <span style={{ color: colors.text5 }}>非模型生成</span>
              </>
            )}
          </div>
          <div style={{ color: colors.text2 }}>{cluster.relevance}</div>
        </div>
        {items.map((item, i) => (
          <NewsItemRow key={itemKeys[i]} item={item} onChat={onChat} />
        ))}
        {left > 0 && (
          <button
            type="button"
            data-testid="news.cluster.more"
            disabled={loadingMore}
            onClick={() => onMore(cluster)}
            style={{
              width: "100%",
              height: 28,
              marginTop: 6,
              borderRadius: radii.btn,
              border: `1px dashed ${colors.lineStrong}`,
              fontSize: 12,
              color: colors.text3,
            }}
          >
            {loadingMore ? "加载中…" : `展开更多（还有 ${left} 条）`}
          </button>
        )}
        {first && (
          <div style={{ display: "flex", justifyContent: "flex-end", marginTop: 8 }}>
            <ClusterActionButton
              label="就这条聊 →"
              tooltip="以这簇头条发起对话"
              primary
              onClick={() => onChat(first)}
            />
          </div>
        )}
      </div>
    </Card>
  );
}
