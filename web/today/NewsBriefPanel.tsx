import { useState } from "react";

import { listKeys } from "../foundation/listKeys";
import type { NewsDigest, NewsSource } from "../foundation/records";
import { colors, radii, toneColor } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { PillTabs } from "./PillTabs";
import { sourceHealthSummary, totalOf } from "./sourceHealth";

type BriefTab = "brief" | "hot";

const briefTabs: readonly [BriefTab, string][] = [
  ["brief", "分类速览"],
  ["hot", "热点榜"],
];

const oneLine = {
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
  minWidth: 0,
} as const;

export function NewsBriefPanel({
  digest,
  onOpen,
}: {
  digest: NewsDigest | null;
  onOpen: () => void;
}) {
  const [tab, setTab] = useState<BriefTab>("brief");
  const clusters = digest?.clusters ?? [];
  const clusterKeys = listKeys(clusters.map((c) => c.category));
  const hotspots = digest?.hotspots ?? [];
  const unread = totalOf(clusters.map((c) => c.unread)) ?? "—";

  return (
    <Card pad={14}>
      <div data-testid="today.news" style={{ fontSize: 12 }}>
        <div style={{ display: "flex", justifyContent: "space-between", marginBottom: 8 }}>
          <span style={{ fontSize: 13, fontWeight: 600 }}>今日资讯速览</span>
          <span style={{ color: colors.text4 }}>未读 {unread}</span>
        </div>
        <PillTabs tabs={briefTabs} value={tab} onChange={setTab} fontSize={11} marginBottom={8} />
        {tab === "brief" ? (
          <>
            {clusters.map((c, i) => (
              <div
                key={clusterKeys[i]}
                data-testid="today.news.cluster"
                style={{ display: "flex", gap: 8, height: 22 }}
              >
                <span style={{ ...oneLine, width: 50, flexShrink: 0, color: colors.text2 }}>
                  {c.label}
                </span>
                <span style={{ ...oneLine, flex: 1, color: colors.text4 }}>{c.relevance}</span>
                <span style={{ color: colors.text3 }}>{c.unread ?? "—"}</span>
              </div>
            ))}
            {hotspots.length > 0 && (
              <>
                <div style={{ height: 1, background: colors.line, margin: "6px 0" }} />
                <div style={{ fontSize: 11, color: colors.text5, marginBottom: 4 }}>
                  今日被提及最多（次数，不是热度）
                </div>
                {hotspots.slice(0, 3).map((h, i) => (
                  <div key={i} style={{ display: "flex", gap: 8, height: 22 }}>
                    <span style={{ ...oneLine, width: 50, flexShrink: 0, color: colors.text4 }}>
                      {h.source || "标签"}
                    </span>
                    <span style={{ ...oneLine, flex: 1, color: colors.text2 }}>{h.title}</span>
                    <span style={{ color: colors.warn }}>{h.heat ?? "—"}</span>
                  </div>
                ))}
              </>
            )}
          </>
        ) : (
          hotspots.map((h, i) => (
            <div key={i} style={{ display: "flex", alignItems: "center", gap: 8, height: 24 }}>
              <span
                style={{
                  width: 16,
                  height: 16,
                  borderRadius: 4,
                  display: "grid",
                  placeItems: "center",
                  fontSize: 10,
                  background: i < 3 ? "rgba(245,165,36,0.16)" : colors.block,
                  color: i < 3 ? colors.warn : colors.text4,
                }}
              >
                {i + 1}
              </span>
              <span style={{ ...oneLine, flex: 1, color: colors.text2 }}>{h.title}</span>
              <span style={{ color: colors.text5 }}>{h.source}</span>
            </div>
          ))
        )}
        {digest && <SourceHealthSummary sources={digest.sources} />}
        <button
          type="button"
          data-testid="today.news.open"
          onClick={onOpen}
          style={{
            width: "100%",
            marginTop: 10,
            height: 30,
            borderRadius: radii.btn,
            background: colors.block,
            color: colors.primarySoft,
            fontSize: 12,
          }}
        >
          进入资讯中枢 · 全部 {unread} 条 →
        </button>
      </div>
    </Card>
  );
}

export function SourceHealthSummary({
  sources,
}: {
  sources: readonly NewsSource[] | null | undefined;
}) {
  const line = sourceHealthSummary(sources);
  if (!line) return null;
  return (
    <div
      data-testid="today.news.sources"
      style={{ marginTop: 8, fontSize: 11, color: colors.text3 }}
    >
      <span style={{ color: toneColor(line.tone) }}>●</span> {line.text}
    </div>
  );
}
