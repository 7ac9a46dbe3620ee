import type { ChatMessage, ChatState, ToolCall } from "../foundation/chat/chatTypes";
import { pad2 } from "../foundation/format";
import type { BriefIssue, BriefItem, MorningBrief } from "../foundation/records";
import { colors } from "../foundation/theme";

export type BriefDomain = "trade" | "research" | "content";

export const briefDomainLabels: Readonly<Record<BriefDomain, string>> = {
  trade: "交易",
  research: "研究",
  content: "内容",
};

export const briefDomainTags: Readonly<Record<BriefDomain, { color: string; background: string }>> =
  {
    trade: { color: colors.up, background: "rgba(245,71,92,0.16)" },
    research: { color: colors.cyan, background: "rgba(53,214,200,0.16)" },
    content: { color: colors.primarySoft, background: "rgba(76,125,255,0.16)" },
  };

/** An engine may one day send a domain this page does not know; it reads as its own name. */
export const briefDomainLabel = (domain: string): string =>
  Object.hasOwn(briefDomainLabels, domain) ? briefDomainLabels[domain as BriefDomain] : domain;

export const briefPromptPrefix = "你是我的交易助理。下面是今天晨报里需要我拍板的事项";

const promptHead = `${briefPromptPrefix}。

**先取证，再判断。** 下面这几行只是线索，权威现状在引擎里 ——
不要拿我给的描述当结论，按需要调工具核实：
- trading.engine_status：引擎是否存活、各路数据源 connected / reconnects / last_error、
  各品种滞后几秒；哪些规则静默
- trading.list_signals：最近有没有新信号（用来区分"真没机会"和"链路断了"）
- trading.rule_detail：某条规则为什么静默（口径、样本、最后评估时间）
- trading.quote：相关品种当前价格
- trading.reconnect_feed：踢某一路数据源重连 —— 这是你手上唯一能"修"的动作
- trading.mark_symbol_ok：查清某品种"不是故障"（到期合约、量仓清零、冷门清淡）后，
  把它标成已核实并写清理由。**不调它，自检条和待办不会变** —— 结论只写在回答里等于没处理

然后逐项回答，每项四节齐全，一节都不许省：
### 第 N 项：<一句话说清是什么问题>
**现状**：<工具查到的具体数字/时间/错误信息；查不到就写"这项我查不到，因为…">
**判定**：<正常 / 需要干预 / 现在判断不了 —— 附一句依据>
**建议动作**：<具体到标的、规则、参数；确实不用动就写"无需动作">
**要我拍板**：<是/否；是的话一句话说清我要定什么>

硬规矩：
1. 复述我给的描述不算处理 —— 现状那节必须是工具查回来的东西。
2. 判断不了就直说判断不了，不要猜，也不要用"关注风险、注意仓位"这类话充数。
3. 如果结论是"盯住某品种"或"加一条预警"，直接调 trading.create_alert 建单。

4. **链路断了按这个顺序处理**：先看 engine_status 里那一路的
   connected / reconnects / last_error 和相关品种的 lag_s，分清两种情况 ——
   · 正在自愈：last_error 有内容、reconnects 在增长，或 lag 正在回落 → 等着，别动；
   · 假死：connected 仍为 true，但 lag 持续变大、last_error 又空 →
     调 trading.reconnect_feed 踢它，并写明踢了哪一路。
   踢完最多再复查一次。仍不恢复、或属于进程级故障（引擎没起来、密钥失效、
   网络不通），**不要反复重试**，直接告诉我需要我做什么 —— 说清要执行什么命令、
   或要检查哪一项。你在引擎进程里，进程本身挂了你是救不了的，这时如实说。

5. **判"正常"的项要闭环**：结论是"不用管"，就调 trading.mark_symbol_ok
   把标的和理由写进去。不调的话自检条继续显示「待查」、待办继续挂着它，
   我这边的观感就是"处理完了一点反应没有"。判"需要干预"的项不用调，继续挂着就行。

最后单独一行：**今天必须我亲自处理的**：<有就列出，没有就写"无">。

晨报条目：`;

function issueLine(issue: BriefIssue): string {
  const parts = [
    issue.symbol ? `标的=${issue.symbol}` : "",
    issue.rule_id ? `规则=${issue.rule_id}` : "",
    issue.feed ? `数据源=${issue.feed}` : "",
    issue.lag_s ? `滞后${issue.lag_s}s` : "",
    issue.age_s ? `心跳已停${issue.age_s}s` : "",
    issue.last_error ? `错误=${issue.last_error}` : "",
  ].filter(Boolean);
  const head = `   - [${issue.code}] ${issue.text}`;
  return parts.length ? `${head} | ${parts.join(" ")}` : head;
}

export const urgentItems = (brief: MorningBrief): BriefItem[] =>
  brief.items.filter((item) => item.urgent);

export function buildBriefPrompt(brief: MorningBrief): string {
  const lines = [promptHead];
  urgentItems(brief).forEach((item, i) => {
    lines.push(`${i + 1}. 【${briefDomainLabel(item.domain)}】${item.title} —— ${item.detail}`);
    if (item.issues?.length) {
      lines.push("   结构化明细：");
      for (const issue of item.issues) lines.push(issueLine(issue));
    }
  });
  return lines.join("\n");
}

const localDate = (d: Date): string =>
  `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;

export const formatLocalHM = (d: Date): string => `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;

export const formatLocalHMS = (d: Date): string => `${formatLocalHM(d)}:${pad2(d.getSeconds())}`;

export interface DailyReport {
  text: string;
  filename: string;
}

/**
 * The report carries the date of the brief's generation on the computer's own clock; a brief
 * that does not say when it was made carries no date or time at all.
 */
export function buildDailyReport(brief: MorningBrief): DailyReport {
  const d = brief.generated_at === null ? null : new Date(brief.generated_at * 1000);
  const date = d ? localDate(d) : null;
  const made = d ? `生成于 ${formatLocalHMS(d)} · ` : "";
  const lines = [
    date ? `# Quenby 日报 · ${date}` : "# Quenby 日报",
    "",
    `> ${made}已汇总 ${brief.items.length} 条数据源`,
    "",
  ];
  for (const item of brief.items) {
    const mark = item.urgent ? " 🔴 待决策" : "";
    lines.push(
      `## 【${briefDomainLabel(item.domain)}】${item.title}${mark}`,
      "",
      `${item.detail}\n`,
    );
  }
  return { text: lines.join("\n"), filename: date ? `quenby-日报-${date}.md` : "quenby-日报.md" };
}

export function isSameLocalDay(seconds: number, now: Date = new Date()): boolean {
  return localDate(new Date(seconds * 1000)) === localDate(now);
}

export interface BriefRun {
  running: boolean;
  answer: ChatMessage | null;
  toolCalls: ToolCall[];
  error: string | null;
  at: number;
}

/** The newest conversation turn, when it is a brief run. */
export function deriveBriefRun(state: ChatState): BriefRun | null {
  const messages = state.messages;
  let start = -1;
  for (let i = messages.length - 1; i >= 0; i--) {
    if (messages[i]!.role === "user") {
      start = i;
      break;
    }
  }
  if (start < 0) return null;
  const question = messages[start]!;
  if (!question.content.startsWith(briefPromptPrefix)) return null;
  const after = messages.slice(start + 1);
  const replies = after.filter((m) => m.role === "assistant");
  const failure = after.find((m) => m.role === "system" && m.tone === "error");
  return {
    // The question is on its way until the engine's first frame makes a turn of it: nothing
    // after it yet is no answer, not a finished run.
    running: state.activeId !== null || after.length === 0,
    answer: replies.at(-1) ?? null,
    toolCalls: replies.flatMap((m) => m.tool_calls),
    error: failure ? failure.content : null,
    at: question.created_at,
  };
}
