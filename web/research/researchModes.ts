import type { CompanyLookupItem, FinancialComparison } from "../foundation/replies";

export type ResearchMode = "quick" | "deep" | "report";

export interface ResearchModeInfo {
  id: ResearchMode;
  label: string;
  description: string;
  placeholder: string;
  submit: string;
}

export const researchModes: readonly ResearchModeInfo[] = [
  {
    id: "quick",
    label: "快速问答",
    description: "一句话问清，直接给结论与依据",
    placeholder: "例：SC 原油夜盘放量突破，是趋势还是噪音？",
    submit: "开始研究",
  },
  {
    id: "deep",
    label: "深度研究",
    description: "拆多个问题、走多个数据源，产出带引用的报告",
    placeholder: "例：PTA 加工差回落对 TA 持仓的影响有多大？结合库存和开工率一起看",
    submit: "开始研究",
  },
  {
    id: "report",
    label: "财报对比",
    description: "多公司多季度财务指标横向对比与趋势",
    placeholder: "直接打公司名，空格或逗号分隔：恒力石化 荣盛石化 卫星化学（也认 6 位代码）",
    submit: "对比财报",
  },
];

export const questionHint = "结论会标注数据来源与时间窗口";

/** The most companies one comparison takes. */
export const maxCompanies = 6;

/** Company names or codes of a report question, as typed. */
export function splitCompanyTerms(text: string): string[] {
  return text
    .split(/[,，、;；\s]+/)
    .map((t) => t.trim())
    .filter((t) => t !== "")
    .slice(0, maxCompanies);
}

/** The AI page with a quick or deep question, sent at once. */
export const questionLink = (text: string, mode: "quick" | "deep"): string =>
  `/ai?q=${encodeURIComponent(text.trim())}&auto=1&research=${mode}`;

export function comparisonPrompt(data: FinancialComparison): string {
  const names = data.companies.map((c) => c.name).join("、");
  return `帮我解读这份财报对比：${names}，最新一期 ${data.periods[0] ?? ""}。重点说异常项和趋势拐点，不要复述数字。`;
}

export const comparisonLink = (data: FinancialComparison): string =>
  `/ai?q=${encodeURIComponent(comparisonPrompt(data))}&scope=cross&auto=1&research=deep`;

/** The line under the report question: what could not be recognised, or what is accepted. */
export function reportHint(items: readonly CompanyLookupItem[]): { text: string; warn: boolean } {
  const unknown = items.filter((i) => !i.ok).map((i) => i.query);
  if (unknown.length > 0)
    return { text: `「${unknown.join("、")}」认不出，换全称或代码`, warn: true };
  return { text: "东财财报 · A股/港股/美股 · 公司名或代码都行", warn: false };
}

export function chipTitle(item: CompanyLookupItem): string {
  if (item.note) return item.note;
  if (item.code) return `${item.name} ${item.market ?? ""}${item.code}`;
  return "";
}
