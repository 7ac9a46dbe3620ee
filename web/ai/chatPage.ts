import type { ChatRef, ResearchMode } from "../foundation/chat/chatTypes";

export const researchModeLabels: Readonly<Record<ResearchMode, string>> = {
  deep: "深度研究",
  report: "财报对比",
};

export const researchPrompts: Readonly<Record<ResearchMode, string>> = {
  deep: "【深度研究】先拆出这个问题需要哪几类数据，逐个用工具取证（行情报价 / 产业价差 / 信号 / 资讯），再下结论。结论里标明每个数来自哪个工具、数据属于哪个交易日；取不到的就说取不到，不要用相近的数据替代。问题：",
  report:
    "【财报对比】需要的是公司财务指标（毛利率 / 净利率 / 现金流等）的横向对比。先用工具确认手上有没有财务数据能力；没有就直说缺什么、能给什么替代，不要用行情或价差数据冒充财务指标。问题：",
};

const domainLabels: Readonly<Record<string, string>> = {
  trading: "交易",
  research: "资讯",
  content: "内容",
  cross: "跨域",
};

export const domainLabel = (domain: string): string => domainLabels[domain] ?? domain;

export const suggestedQuestions = [
  "SC 原油现在什么情况？",
  "今天哪些品种触发了预警？",
  "有哪些筛选器？",
  "今天整体怎么样？",
] as const;

export function refKey(ref: ChatRef): string {
  switch (ref.type) {
    case "news":
      return `news:${ref.id}`;
    case "research":
      return `research:${ref.mode}`;
    default:
      return `${ref.type}:${ref.symbol}`;
  }
}

export function addRef(refs: readonly ChatRef[], ref: ChatRef): readonly ChatRef[] {
  const key = refKey(ref);
  return refs.some((r) => refKey(r) === key) ? refs : [...refs, ref];
}

export interface OutgoingQuestion {
  /** What the user's bubble shows. */
  shown: string;
  /** What the engine receives: the question behind the mode's prefix. */
  sent: string;
  refs: readonly ChatRef[];
  research: string | undefined;
}

/** Null when there is nothing to send. */
export function composeQuestion(
  draft: string,
  mode: ResearchMode | null,
  refs: readonly ChatRef[],
  scope: string | null,
): OutgoingQuestion | null {
  const shown = draft.trim();
  if (!shown) return null;
  if (mode) {
    return {
      shown,
      sent: researchPrompts[mode] + shown,
      refs: [...refs, { type: "research", mode, label: researchModeLabels[mode] }],
      research: mode,
    };
  }
  return { shown, sent: shown, refs, research: scope === "cross" ? "cross" : undefined };
}

export interface AiQuery {
  /** Null when the link has no `q`: the composer keeps its text. */
  q: string | null;
  /** Null when the link names no usable reference: the composer keeps its references. */
  refs: ChatRef[] | null;
  scope: string | null;
  auto: boolean;
  /** Links are sent by themselves at most once per distinct key while the page is shown. */
  autoKey: string;
}

function refFromParam(ref: string): ChatRef[] | null {
  const [kind, value = ""] = ref.split(":");
  switch (kind) {
    case "market":
      return [{ type: "market", symbol: value, label: value }];
    case "position":
      return [{ type: "position", symbol: value, label: `${value} 持仓` }];
    case "news":
      return [{ type: "news", id: value, label: "资讯原文" }];
    default:
      return null;
  }
}

export function parseAiQuery(params: URLSearchParams): AiQuery {
  const ref = params.get("ref");
  const sym = params.get("sym");
  const news = params.get("news");
  let refs: ChatRef[] | null = null;
  if (ref !== null) refs = refFromParam(ref);
  else {
    if (sym !== null) refs = [{ type: "market", symbol: sym, label: sym }];
    if (news !== null) refs = [{ type: "news", id: news, label: "资讯原文" }];
  }
  return {
    q: params.get("q"),
    refs,
    scope: params.get("scope"),
    auto: Boolean(params.get("auto")),
    autoKey: [params.get("q"), ref, news].map((v) => v ?? "").join("|"),
  };
}

export function researchModeFromQuery(params: URLSearchParams): ResearchMode | null {
  const mode = params.get("research");
  return mode === "deep" || mode === "report" ? mode : null;
}

/**
 * The link without `auto`: once its question has gone out, the address keeps the question but
 * no longer asks for a send, so a reload or a return to the page does not ask again.
 */
export function withoutAuto(params: URLSearchParams): URLSearchParams {
  const rest = new URLSearchParams(params);
  rest.delete("auto");
  return rest;
}
