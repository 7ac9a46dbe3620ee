import { useEffect, useState } from "react";

import { api } from "../foundation/api";
import { newsChatLink } from "../foundation/links";
import type { NewsDigest } from "../foundation/records";
import { navigate } from "../foundation/router";
import { colors, fonts, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { SectionHeader } from "../foundation/ui/SectionHeader";
import { Tag } from "../foundation/ui/Tag";
import { researchModes, type ResearchMode } from "./researchModes";

export const dataSources = [
  { name: "信号质量报告", path: "/api/stats", text: "胜率、盈亏比、按规则分组；口径参数原样带回" },
  { name: "持仓与成交", path: "/api/trade", text: "均价、数量、浮动与已实现盈亏" },
  { name: "规则链路", path: "/api/chains", text: "当下布防状态、TTL、冷却" },
  { name: "历史 K 线", path: "/api/bars", text: "任意周期、区间，纯行情不含判断" },
  {
    name: "财报对比",
    path: "/api/workbench/financials",
    text: "东财 F10 · A股/港股/美股 · 17 个指标（含银行专项与估值）· 最多 6 家",
  },
] as const;

export function DigestStrip() {
  const [digest, setDigest] = useState<NewsDigest | null>(null);
  useEffect(() => {
    let alive = true;
    void api.digest().then((d) => {
      if (alive) setDigest(d);
    });
    return () => {
      alive = false;
    };
  }, []);
  const items = (digest?.clusters ?? []).flatMap((c) => c.items ?? []).slice(0, 3);

  return (
    <Card
      style={{
        background: "linear-gradient(90deg, rgba(76,125,255,0.10), rgba(76,125,255,0.02))",
        display: "flex",
        alignItems: "center",
        gap: 14,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontSize: 14, fontWeight: 600 }}>今日归类推送已就绪</div>
        <div style={{ fontSize: 12, color: colors.text4 }}>
          不必自己刷 —— AI 已按你的关注类别与渠道汇总并解释相关性
        </div>
      </div>
      <div style={{ display: "flex", alignItems: "center", gap: 6, flexShrink: 0 }}>
        {items.map((item, i) => (
          <button
            // The same article can sit in two clusters.
            key={`${i}:${item.id}`}
            type="button"
            data-testid="research.digestItem"
            title={item.title}
            onClick={() => navigate(newsChatLink(item))}
            style={{
              maxWidth: 210,
              height: 26,
              padding: "0 10px",
              borderRadius: 13,
              fontSize: 11.5,
              color: colors.text2,
              background: colors.block,
              border: `1px solid ${colors.line}`,
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
            }}
          >
            {item.title}
          </button>
        ))}
        <button
          type="button"
          onClick={() => navigate("/news")}
          style={{ fontSize: 12, color: colors.primarySoft, padding: "0 6px" }}
        >
          进入资讯中枢 →
        </button>
      </div>
    </Card>
  );
}

export function ModeCards({
  mode,
  onChange,
}: {
  mode: ResearchMode;
  onChange: (mode: ResearchMode) => void;
}) {
  return (
    <div style={{ display: "grid", gridTemplateColumns: "repeat(3, minmax(0, 1fr))", gap: 12 }}>
      {researchModes.map((m) => {
        const selected = m.id === mode;
        return (
          <button
            key={m.id}
            type="button"
            data-testid={`research.mode.${m.id}`}
            aria-pressed={selected}
            onClick={() => onChange(m.id)}
            style={{
              display: "flex",
              flexDirection: "column",
              justifyContent: "flex-start",
              textAlign: "left",
              padding: 16,
              borderRadius: radii.cardLg,
              border: `1px solid ${selected ? "rgba(76,125,255,0.3)" : colors.line}`,
              background: selected ? "rgba(76,125,255,0.07)" : colors.card,
            }}
          >
            <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
              <span style={{ fontSize: 14, fontWeight: 600 }}>{m.label}</span>
              {selected && (
                <Tag size="sm" tone="primary">
                  当前
                </Tag>
              )}
            </div>
            <div style={{ marginTop: 4, fontSize: 12, color: colors.text4 }}>{m.description}</div>
          </button>
        );
      })}
    </div>
  );
}

export function DataSourcesCard() {
  return (
    <Card>
      <SectionHeader title="研究台会取用的现成数据" />
      <div style={{ fontSize: 12, color: colors.text4, marginBottom: 10 }}>
        这些已经是结构化的，不需要模型去猜 —— 每条结论都能指回源头。
      </div>
      <div
        style={{
          display: "grid",
          gridTemplateColumns: "repeat(auto-fill, minmax(230px, 1fr))",
          gap: 8,
        }}
      >
        {dataSources.map((s) => (
          <div key={s.path} style={{ padding: 10, borderRadius: 10, background: colors.block }}>
            <div style={{ fontSize: 12.5, fontWeight: 600, color: colors.text1 }}>{s.name}</div>
            <div style={{ fontFamily: fonts.mono, fontSize: 10.5, color: colors.primarySoft }}>
              {s.path}
            </div>
            <div style={{ fontSize: 11, color: colors.text4 }}>{s.text}</div>
          </div>
        ))}
      </div>
    </Card>
  );
}

export function RecentResearchCard() {
  return (
    <Card>
      <SectionHeader title="最近的研究" />
      <div style={{ textAlign: "center", fontSize: 12, color: colors.text5, padding: "12px 0" }}>
        还没有研究记录。
        <br />
        在上面提交问题后，每次研究的结论与引用会留存在这里，方便回溯。
      </div>
    </Card>
  );
}
