import { useEffect, useMemo, useRef, useState } from "react";

import { buildChatHistory } from "../foundation/chat/chatLog";
import { chatStore, useChatConfirmed, useChatStream } from "../foundation/chat/chatStore";
import type { ChatState } from "../foundation/chat/chatTypes";
import { isDesktopShell } from "../foundation/connection";
import { formatAgo } from "../foundation/format";
import type { BriefItem, MorningBrief } from "../foundation/records";
import { isPageLink } from "../foundation/router";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { BriefRunCard } from "./BriefRunCard";
import { exportDailyReport } from "./dailyReportExport";
import {
  briefDomainLabel,
  briefDomainTags,
  buildBriefPrompt,
  buildDailyReport,
  deriveBriefRun,
  formatLocalHM,
  formatLocalHMS,
  isSameLocalDay,
  type BriefDomain,
} from "./morningBrief";

export interface MorningBriefCardProps {
  brief: MorningBrief;
  greeting: string;
  onGo: (to: string) => void;
  /** Reads the brief and the health figures again; answers whether the engine answered them. */
  onProcessed: () => Promise<boolean>;
}

type Action = "none" | "refresh" | "export";

/** How long a status line stays before it clears itself. */
const statusLifetimeMs = 4000;

function DomainTag({ domain }: { domain: string }) {
  const look = Object.hasOwn(briefDomainTags, domain)
    ? briefDomainTags[domain as BriefDomain]
    : { color: colors.text3, background: colors.block };
  return (
    <span
      style={{
        flexShrink: 0,
        padding: "1px 6px",
        borderRadius: radii.tag,
        fontSize: 10.5,
        fontWeight: 600,
        color: look.color,
        background: look.background,
      }}
    >
      {briefDomainLabel(domain)}
    </span>
  );
}

// Engine text can hold long unbroken runs (codes, addresses): break them inside the row.
const wrapAnywhere = { display: "block", overflowWrap: "anywhere" } as const;

/** A brief item: a button when its link opens one of our pages, else a plain row. */
function BriefItemRow({ item, onGo }: { item: BriefItem; onGo: (to: string) => void }) {
  const link = item.href && isPageLink(item.href) ? item.href : null;
  const content = (
    <>
      <DomainTag domain={item.domain} />
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ ...wrapAnywhere, fontSize: 12.5, color: colors.text1 }}>{item.title}</span>
        <span style={{ ...wrapAnywhere, fontSize: 11.5, color: colors.text4 }}>{item.detail}</span>
      </span>
      {item.urgent && <span style={{ fontSize: 11, color: colors.up }}>待决策</span>}
      {link && <span style={{ color: colors.text5 }}>›</span>}
    </>
  );
  const style = {
    display: "flex",
    alignItems: "center",
    gap: 10,
    width: "100%",
    padding: "8px 10px",
    borderRadius: radii.btn,
    background: colors.block,
    textAlign: "left",
  } as const;
  if (!link) {
    return (
      <div data-testid="brief.item" style={style}>
        {content}
      </div>
    );
  }
  return (
    <button
      type="button"
      data-testid="brief.item"
      onClick={() => onGo(link)}
      style={{ ...style, cursor: "pointer" }}
    >
      {content}
    </button>
  );
}

/**
 * A chat turn under way, or the brief's question still waiting for the engine's first frame:
 * asking now would ask twice.
 */
const asking = (state: ChatState, run = deriveBriefRun(state)) =>
  state.activeId !== null || (run?.running ?? false);

export function MorningBriefCard({ brief, greeting, onGo, onProcessed }: MorningBriefCardProps) {
  const chat = useChatStream();
  const confirmed = useChatConfirmed();
  const run = useMemo(() => deriveBriefRun(chat), [chat]);
  const [action, setAction] = useState<Action>("none");
  const [status, setStatus] = useState("");
  const busy = action !== "none";
  const urgent = brief.items.filter((i) => i.urgent).length;
  const chatActive = asking(chat, run);

  // The status clears 4 s after it was last set.
  useEffect(() => {
    if (!status) return;
    const timer = setTimeout(() => setStatus(""), statusLifetimeMs);
    return () => clearTimeout(timer);
  }, [status]);

  // When a brief run ends, what it fixed shows up in the health figures: read them again.
  const wasRunning = useRef(run?.running ?? false);
  const processedRef = useRef(onProcessed);
  useEffect(() => {
    processedRef.current = onProcessed;
  }, [onProcessed]);
  useEffect(() => {
    const running = run?.running ?? false;
    if (wasRunning.current && !running) void processedRef.current();
    wasRunning.current = running;
  }, [run]);

  const send = () => {
    if (asking(chatStore.getStream())) return;
    const prompt = buildBriefPrompt(brief);
    const history = buildChatHistory(chatStore.getStream().messages);
    chatStore.ensureConnected();
    chatStore.dispatchLocal({ type: "user_said", text: prompt, refs: [] });
    chatStore.ask(prompt, { history, research: "cross" });
  };

  const regenerate = async () => {
    if (busy) return;
    setAction("refresh");
    setStatus("");
    // A failed read leaves the brief as it was: saying it was regenerated would be untrue.
    const answered = await onProcessed();
    if (answered) setStatus(`已重新生成 · ${formatLocalHMS(new Date())}`);
    setAction("none");
  };

  const exportReport = async () => {
    if (busy) return;
    setAction("export");
    setStatus("");
    setStatus(await exportDailyReport(() => buildDailyReport(brief)));
    setAction("none");
  };

  const generated = brief.generated_at === null ? null : new Date(brief.generated_at * 1000);
  const showStrip = run !== null && !run.running && run.error === null;

  return (
    <Card>
      <div data-testid="brief">
        <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
          <span style={{ color: colors.purple, fontWeight: 600, fontSize: 14 }}>✦ AI 晨报</span>
          <span data-testid="brief.head" style={{ fontSize: 11, color: colors.text5 }}>
            {generated && `${formatLocalHM(generated)}生成 · `}已汇总 {brief.items.length} 条数据源
          </span>
          <span style={{ flex: 1 }} />
          <button
            type="button"
            data-testid="brief.refresh"
            title="重取一次晨报与链路状态（引擎每次现算，重取即重新生成）"
            disabled={busy}
            onClick={() => void regenerate()}
            style={{ fontSize: 12, color: busy ? colors.text5 : colors.text3 }}
          >
            {action === "refresh" ? "生成中…" : "重新生成"}
          </button>
        </div>
        <div
          data-testid="brief.greeting"
          style={{ margin: "10px 0", fontSize: 15, color: colors.text1 }}
        >
          {urgent > 0
            ? `${greeting}，Torvane。今天有 ${urgent} 件事需要你决策。`
            : `${greeting}，Torvane。一切正常，暂无需你决策的事项。`}
        </div>
        {showStrip && (
          <div
            data-testid="brief.strip"
            style={{
              marginBottom: 10,
              padding: "6px 10px",
              borderRadius: radii.btn,
              background: "rgba(80,200,120,0.08)",
              fontSize: 12,
              color: colors.text2,
            }}
          >
            <span style={{ color: "rgb(80,200,120)" }}>✓</span>{" "}
            {isSameLocalDay(run.at)
              ? `这一轮已处理${urgent > 0 ? `· 仍有 ${urgent} 项未消，说明条件还在（结论见下方面板）` : "· 待办已清空"}`
              : `上次处理 · ${formatAgo(run.at)}（那是当时的结论，今天还没跑）`}
          </div>
        )}
        <div style={{ display: "flex", flexDirection: "column", gap: 6 }}>
          {brief.items.map((item, i) => (
            <BriefItemRow key={i} item={item} onGo={onGo} />
          ))}
        </div>
        {run && (
          <BriefRunCard
            run={run}
            onGo={onGo}
            confirmed={confirmed}
            onApprove={(id) => chatStore.confirm(id)}
            onReject={(id) => chatStore.dispatchLocal({ type: "local_reject", id })}
          />
        )}
        <div style={{ display: "flex", alignItems: "center", gap: 10, marginTop: 12 }}>
          {urgent > 0 && (
            <button
              type="button"
              data-testid="brief.send"
              disabled={chatActive}
              onClick={send}
              title={
                chatActive
                  ? "AI 正在处理另一轮对话，等它结束再发"
                  : "在本页处理这批待决策事项，随时可以切到 AI 对话页看完整过程"
              }
              style={{
                height: 30,
                padding: "0 12px",
                borderRadius: radii.btn,
                fontSize: 12.5,
                background: chatActive ? colors.block : colors.primary,
                color: chatActive ? colors.text4 : "#fff",
              }}
            >
              {run?.running ? "处理中…" : run ? "再处理一遍" : "让 AI 逐条处理"}
            </button>
          )}
          <button
            type="button"
            data-testid="brief.export"
            disabled={busy}
            onClick={() => void exportReport()}
            title={isDesktopShell() ? "选一个位置另存为 .md" : "下载一个 .md 文件"}
            style={{
              height: 30,
              padding: "0 12px",
              borderRadius: radii.btn,
              fontSize: 12.5,
              background: colors.block,
              color: busy ? colors.text5 : colors.text2,
              border: `1px solid ${colors.line}`,
            }}
          >
            {action === "export" ? "导出中…" : "导出为日报"}
          </button>
          {status && (
            <span
              data-testid="brief.status"
              title={status}
              style={{
                maxWidth: 360,
                overflow: "hidden",
                textOverflow: "ellipsis",
                whiteSpace: "nowrap",
                fontSize: 11.5,
                color: colors.text4,
              }}
            >
              {status}
            </span>
          )}
        </div>
      </div>
    </Card>
  );
}
