import type { CompanyFinancials, FinancialComparison } from "../foundation/replies";
import { colors } from "../foundation/theme";
import {
  companyCode,
  currencyLabel,
  disclosureNotice,
  formatMetricValue,
  trendMetrics,
  valuationLine,
  yoyColor,
} from "./financials";

const company = (name: string, periods: CompanyFinancials["periods"]): CompanyFinancials => ({
  name,
  code: "000001",
  market: "SZ",
  currency: "CNY",
  periods,
  missing: [],
});

const comparison = (over: Partial<FinancialComparison>): FinancialComparison => ({
  companies: [],
  periods: ["2026Q3", "2026Q2"],
  metrics: [],
  basis: "合并报表",
  as_of: "2026-10-31",
  report_dates: [],
  ...over,
});

describe("financial table formats", () => {
  it.each<[string, string, string]>([
    ["percent string", formatMetricValue("12.3456", "%"), "12.35"],
    ["large 亿元", formatMetricValue(1234.56, "亿元"), "1234.6"],
    ["small 亿元", formatMetricValue(99.994, "亿元"), "99.99"],
    ["negative large 亿元", formatMetricValue(-150.04, "亿元"), "-150.0"],
    ["other unit", formatMetricValue(3.14159, "倍"), "3.14"],
    ["null", formatMetricValue(null, "%"), "—"],
    ["empty string", formatMetricValue("", "%"), "—"],
    ["text", formatMetricValue("n/a", "%"), "—"],
    ["missing", formatMetricValue(undefined, "%"), "—"],
    ["1e21", formatMetricValue(1e21, "亿元"), "—"],
    ["text of -1e300", formatMetricValue("-1e300", "%"), "—"],
    ["CNY", currencyLabel("CNY"), "人民币"],
    ["HKD", currencyLabel("HKD"), "港币"],
    ["unknown code shown as is", currencyLabel("EUR"), "EUR"],
    ["no currency", currencyLabel(""), ""],
    ["no valuation", valuationLine({}), ""],
    [
      "full valuation",
      valuationLine({ valuation: { price: 12.345, pe: 8.04, pb: 1.2, market_cap: 12_500 } }),
      "现价 12.35 · PE 8.0 · PB 1.20 · 市值 1.3万亿",
    ],
    [
      "figures too large to print left out",
      valuationLine({ valuation: { price: 1e21, pe: -3e25, pb: 1.2, market_cap: 1e300 } }),
      "PB 1.20",
    ],
    ["under 10,000 亿", valuationLine({ valuation: { market_cap: 9999 } }), "市值 9999亿"],
    [
      "rounds up to 10,000 亿",
      valuationLine({ valuation: { market_cap: 9999.6 } }),
      "市值 1.0万亿",
    ],
    ["blank text", formatMetricValue("  ", "%"), "—"],
    ["padded number text", formatMetricValue(" 12.5 ", "%"), "12.50"],
    ["code and market", companyCode({ code: "600519", market: "SH" }), "600519.SH"],
    ["code only", companyCode({ code: "600519", market: undefined }), "600519"],
    ["market only", companyCode({ code: "", market: "HK" }), "HK"],
    ["neither", companyCode({ code: undefined, market: undefined }), ""],
  ])("%s", (_name, got, want) => expect(got).toBe(want));

  it.each<[string, number | string | null, string]>([
    ["revenue_yoy", -3.2, colors.down],
    ["revenue_yoy", "4", colors.up],
    ["net_profit_yoy", 0, colors.text2],
    ["net_profit_yoy", null, colors.text1],
    ["roe", 15, colors.text1],
    ["roe", -15, colors.text1],
  ])("%s of %s", (key, value, want) => expect(yoyColor(key, value)).toBe(want));
});

describe("disclosure notice", () => {
  const three = [
    company("甲", { "2026Q3": { revenue: 10 }, "2026Q2": { revenue: 9 } }),
    company("乙", { "2026Q3": { revenue: 5 }, "2026Q2": { revenue: 4 } }),
    company("丙", { "2026Q3": { revenue: null }, "2026Q2": { revenue: 3 } }),
  ];

  it("names the companies that have published the newest period", () => {
    expect(disclosureNotice(comparison({ companies: three, comparable_latest: "2026Q2" }))).toBe(
      "2026Q3 仅 甲、乙 已披露，其余公司尚未发布 —— 对比仍用上一期 2026Q2，避免半张空表",
    );
  });

  // A value the table shows as "—" is not a disclosure either.
  it.each(["", "  ", "--", "NaN"])("does not count a revenue of %j as published", (revenue) => {
    const companies = [
      ...three,
      company("丁", { "2026Q3": { revenue }, "2026Q2": { revenue: 2 } }),
    ];
    expect(disclosureNotice(comparison({ companies, comparable_latest: "2026Q2" }))).toBe(
      "2026Q3 仅 甲、乙 已披露，其余公司尚未发布 —— 对比仍用上一期 2026Q2，避免半张空表",
    );
  });

  it("counts a revenue sent as a numeric text as published", () => {
    const companies = [three[0]!, company("丁", { "2026Q3": { revenue: "7.5" } }), three[2]!];
    expect(disclosureNotice(comparison({ companies, comparable_latest: "2026Q2" }))).toMatch(
      /^2026Q3 仅 甲、丁 已披露/,
    );
  });

  it.each([
    ["no comparable period", comparison({ companies: three })],
    ["comparable is the newest", comparison({ companies: three, comparable_latest: "2026Q3" })],
    [
      "nobody has published",
      comparison({ companies: three.slice(2), comparable_latest: "2026Q2" }),
    ],
    ["everybody has", comparison({ companies: three.slice(0, 2), comparable_latest: "2026Q2" })],
  ])("is absent when %s", (_name, data) => expect(disclosureNotice(data)).toBeNull());
});

it("lists the trend metrics in the reply's order", () => {
  const metrics = [
    { key: "roe", label: "ROE", unit: "%" },
    { key: "revenue_yoy", label: "营收同比", unit: "%" },
    { key: "revenue", label: "营收", unit: "亿元" },
  ];
  expect(trendMetrics(comparison({ metrics })).map((m) => m.key)).toEqual(["roe", "revenue"]);
});
