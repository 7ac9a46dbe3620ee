import { printable } from "../foundation/format";
import type { CompanyFinancials, FinancialComparison } from "../foundation/replies";
import { colors } from "../foundation/theme";

type MetricValue = number | string | null | undefined;

export const yoyMetricKeys: readonly string[] = ["revenue_yoy", "net_profit_yoy"];

export const currencyLabels: Readonly<Record<string, string>> = {
  CNY: "人民币",
  HKD: "港币",
  USD: "美元",
};

export const trendMetricKeys: readonly string[] = [
  "revenue",
  "net_profit",
  "gross_margin",
  "net_margin",
  "roe",
  "debt_ratio",
];

export function currencyLabel(code: string | null | undefined): string {
  if (!code) return "";
  return currencyLabels[code] ?? code;
}

export function valuationLine(company: Pick<CompanyFinancials, "valuation">): string {
  const v = company.valuation;
  if (!v) return "";
  // A figure too large to print as one is left out like a missing one.
  const parts: string[] = [];
  if (printable(v.price)) parts.push(`现价 ${v.price.toFixed(2)}`);
  if (printable(v.pe)) parts.push(`PE ${v.pe.toFixed(1)}`);
  if (printable(v.pb)) parts.push(`PB ${v.pb.toFixed(2)}`);
  if (printable(v.market_cap)) {
    // Decided on the rounded figure: 9,999.6 亿 reads 1.0万亿, never "10000亿".
    parts.push(
      Math.round(v.market_cap) >= 10_000
        ? `市值 ${(v.market_cap / 10_000).toFixed(1)}万亿`
        : `市值 ${v.market_cap.toFixed(0)}亿`,
    );
  }
  return parts.join(" · ");
}

function toNumber(value: MetricValue): number | null {
  // Number("  ") is 0: a blank text is no value, not zero.
  if (value == null || (typeof value === "string" && value.trim() === "")) return null;
  const n = typeof value === "string" ? Number(value) : value;
  return Number.isFinite(n) ? n : null;
}

/** A metric's value without unit or grouping: the unit stands in the row label. */
export function formatMetricValue(value: MetricValue, unit: string): string {
  const n = toNumber(value);
  if (!printable(n)) return "—";
  if (unit === "亿元" && Math.abs(n) >= 100) return n.toFixed(1);
  return n.toFixed(2);
}

/** Only year-on-year growth is coloured: a margin's level says nothing good or bad by itself. */
export function yoyColor(key: string, value: MetricValue): string {
  if (!yoyMetricKeys.includes(key)) return colors.text1;
  const n = toNumber(value);
  if (n == null) return colors.text1;
  if (n > 0) return colors.up;
  if (n < 0) return colors.down;
  return colors.text2;
}

/** "code.market", or whichever of the two the engine sent; empty when it sent neither. */
export const companyCode = (c: {
  code?: string | null | undefined;
  market?: string | null | undefined;
}): string => [c.code, c.market].filter(Boolean).join(".");

export function periodValues(
  company: CompanyFinancials,
  period: string,
): Record<string, MetricValue> {
  return company.periods?.[period] ?? {};
}

/** The period the side-by-side table compares: the latest every company has published. */
export const comparisonPeriod = (data: FinancialComparison): string =>
  data.comparable_latest ?? data.periods[0] ?? "";

/**
 * Says who has already published the newest period when the table must fall back to an older
 * one, so that the half-empty newest column is not mistaken for missing data.
 */
export function disclosureNotice(data: FinancialComparison): string | null {
  const newest = data.periods[0];
  const period = comparisonPeriod(data);
  if (newest === undefined || newest === period) return null;
  // Only a revenue the table can show counts: a blank or a text like "--" reads "—" there.
  const reported = data.companies.filter((c) => toNumber(periodValues(c, newest).revenue) !== null);
  if (reported.length === 0 || reported.length === data.companies.length) return null;
  return `${newest} 仅 ${reported.map((c) => c.name).join("、")} 已披露，其余公司尚未发布 —— 对比仍用上一期 ${period}，避免半张空表`;
}

export const trendMetrics = (data: FinancialComparison) =>
  data.metrics.filter((m) => trendMetricKeys.includes(m.key));
