import type { CSSProperties } from "react";

import { listKeys } from "../foundation/listKeys";
import type { CompanyFinancials, FinancialComparison } from "../foundation/replies";
import { colors, fonts } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { Tag } from "../foundation/ui/Tag";
import {
  companyCode,
  comparisonPeriod,
  currencyLabel,
  disclosureNotice,
  formatMetricValue,
  periodValues,
  trendMetrics,
  valuationLine,
  yoyColor,
} from "./financials";

const cell: CSSProperties = {
  padding: "7px 10px",
  borderBottom: `1px solid ${colors.line}`,
  textAlign: "right",
  verticalAlign: "top",
};
const headCell: CSSProperties = { ...cell, color: colors.text3, fontWeight: 500, fontSize: 12 };
const small: CSSProperties = { fontSize: 10.5, color: colors.text4, marginLeft: 4 };
const monoSmall: CSSProperties = { fontFamily: fonts.mono, fontSize: 10.5, color: colors.text4 };

export function FinancialCompareTable({ data }: { data: FinancialComparison }) {
  if (data.companies.length === 0) {
    return (
      <Card>
        <div
          data-testid="research.financials.empty"
          style={{ fontSize: 12.5, color: colors.text3 }}
        >
          {data.note || "没有取到财报数据。"}
        </div>
      </Card>
    );
  }
  const period = comparisonPeriod(data);
  const notice = disclosureNotice(data);
  const metricKeys = listKeys(data.metrics.map((m) => m.key));

  return (
    <div data-testid="research.financials" style={{ display: "grid", gap: 12 }}>
      {data.note && data.note !== data.currency_note && <Box tone="warn" text={data.note} />}
      {data.currency_note && <Box tone="info" text={data.currency_note} />}
      <Card>
        <div style={{ display: "flex", alignItems: "center", gap: 8, marginBottom: 10 }}>
          <span style={{ fontSize: 14, fontWeight: 600 }}>最新一期对比</span>
          <Tag size="sm" tone="primary">
            {period}
          </Tag>
          <span style={{ flex: 1 }} />
          <span style={{ fontSize: 11, color: colors.text4 }}>
            {`${data.basis} · 数据截至 ${data.as_of}`}
          </span>
        </div>
        {notice && (
          <div
            data-testid="research.financials.notice"
            style={{
              marginBottom: 10,
              padding: "6px 10px",
              borderRadius: 8,
              fontSize: 11.5,
              color: colors.warn,
              background: "rgba(245,165,36,0.06)",
            }}
          >
            {notice}
          </div>
        )}
        <div style={{ overflowX: "auto" }}>
          <table
            className="tnum"
            style={{ minWidth: 420, width: "100%", borderCollapse: "collapse", fontSize: 12.5 }}
          >
            <thead>
              <tr>
                <th style={{ ...headCell, textAlign: "left" }}>指标</th>
                {data.companies.map((c, i) => (
                  <th key={i} style={headCell}>
                    <CompanyHead company={c} />
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {data.metrics.map((m, row) => (
                <tr key={metricKeys[row]}>
                  <td style={{ ...cell, textAlign: "left", color: colors.text2 }}>
                    {m.label}
                    <span style={small}>{m.unit}</span>
                  </td>
                  {data.companies.map((c, i) => {
                    const value = periodValues(c, period)[m.key];
                    return (
                      <td key={i} style={{ ...cell, color: yoyColor(m.key, value) }}>
                        {formatMetricValue(value, m.unit)}
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div style={{ marginTop: 8, fontSize: 11, color: colors.text5 }}>
          同比按红涨绿跌染色。指标高低本身不含判断 —— 银行负债率天然高、贸易商毛利率天然低，
          这里不标「谁更优」。
        </div>
      </Card>
      {data.companies.map((c, i) => (
        <TrendCard key={i} company={c} data={data} />
      ))}
    </div>
  );
}

function Box({ tone, text }: { tone: "warn" | "info"; text: string }) {
  const warn = tone === "warn";
  return (
    <div
      style={{
        padding: "8px 12px",
        borderRadius: 10,
        fontSize: 12,
        background: warn ? "rgba(245,165,36,0.10)" : "rgba(76,125,255,0.08)",
        border: `1px solid ${warn ? "rgba(245,165,36,0.25)" : "rgba(76,125,255,0.22)"}`,
        color: warn ? colors.warn : colors.primarySoft,
      }}
    >
      {text}
    </div>
  );
}

function CompanyHead({ company: c }: { company: CompanyFinancials }) {
  const valuation = valuationLine(c);
  const code = companyCode(c);
  return (
    <>
      <div style={{ color: colors.text1, fontWeight: 600 }}>
        {c.name}
        <span style={small}>{currencyLabel(c.currency)}</span>
      </div>
      {code && <div style={monoSmall}>{code}</div>}
      {valuation && <div style={{ ...monoSmall, whiteSpace: "normal" }}>{valuation}</div>}
    </>
  );
}

function TrendCard({
  company: c,
  data,
}: {
  company: CompanyFinancials;
  data: FinancialComparison;
}) {
  const metrics = trendMetrics(data);
  const columnKeys = listKeys(metrics.map((m) => m.key));
  const periodKeys = listKeys(data.periods);
  const valuation = valuationLine(c);
  const code = companyCode(c);
  return (
    <Card>
      <div
        style={{
          display: "flex",
          alignItems: "baseline",
          flexWrap: "wrap",
          gap: 8,
          marginBottom: 8,
        }}
      >
        <span style={{ fontSize: 14, fontWeight: 600 }}>{c.name}</span>
        <span style={{ fontSize: 11, color: colors.text4 }}>{currencyLabel(c.currency)}</span>
        {code && <span style={monoSmall}>{code}</span>}
        {valuation && <span style={monoSmall}>{valuation}</span>}
        <span style={{ flex: 1 }} />
        {c.missing?.length > 0 && (
          <span style={{ fontSize: 11, color: colors.warn }}>
            {`缺 ${c.missing.join("、")}（未披露）`}
          </span>
        )}
      </div>
      <div style={{ overflowX: "auto" }}>
        <table
          className="tnum"
          style={{ minWidth: 520, width: "100%", borderCollapse: "collapse", fontSize: 12 }}
        >
          <thead>
            <tr>
              <th style={{ ...headCell, textAlign: "left" }}>报告期</th>
              {metrics.map((m, col) => (
                <th key={columnKeys[col]} style={headCell}>
                  {m.label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {data.periods.map((p, row) => {
              const values = periodValues(c, p);
              return (
                <tr key={periodKeys[row]}>
                  <td style={{ ...cell, textAlign: "left", color: colors.text3 }}>{p}</td>
                  {metrics.map((m, col) => (
                    <td key={columnKeys[col]} style={{ ...cell, color: colors.text2 }}>
                      {formatMetricValue(values[m.key], m.unit)}
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </Card>
  );
}
