import { useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import { TopBar } from "../foundation/layout/TopBar";
import type { FinancialComparison } from "../foundation/replies";
import { navigate } from "../foundation/router";
import { colors } from "../foundation/theme";
import { Button } from "../foundation/ui/Button";
import { Tabs } from "../foundation/ui/Tabs";
import { FinancialCompareTable } from "./FinancialCompareTable";
import { MarketStructure } from "./market/MarketStructure";
import { PaperPositionsContext } from "./PaperPositionsContext";
import { QuestionCard } from "./QuestionCard";
import { DataSourcesCard, DigestStrip, ModeCards, RecentResearchCard } from "./researchCards";
import {
  comparisonLink,
  questionLink,
  splitCompanyTerms,
  type ResearchMode,
} from "./researchModes";
import { useCompanyLookup } from "./useCompanyLookup";

type Tab = "qa" | "ms";

const tabs = [
  { value: "qa", label: "研究问答" },
  { value: "ms", label: "市场结构" },
] as const;

/** Periods of a financial comparison: two years of quarters. */
const comparisonPeriods = 8;

export function ResearchPage() {
  const [tab, setTab] = useState<Tab>("qa");
  return (
    <>
      <TopBar title="研究台" subtitle="主动提问 · 跨域取证 · 结论可追溯" />
      <div
        data-testid="research.page"
        style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}
      >
        <div style={{ padding: "12px 20px 0", flexShrink: 0 }}>
          <Tabs items={tabs} value={tab} onChange={setTab} style={{ width: 280 }} />
        </div>
        {/* Both bodies stay mounted, so each keeps its state and the boards load at once. */}
        <div
          data-testid="research.qa"
          style={{
            flex: 1,
            minHeight: 0,
            overflowY: "auto",
            display: tab === "qa" ? "block" : "none",
          }}
        >
          <QuestionsTab />
        </div>
        <div
          data-testid="research.ms"
          style={{
            flex: 1,
            minHeight: 0,
            padding: "12px 20px 16px",
            display: tab === "ms" ? "flex" : "none",
          }}
        >
          <MarketStructure />
        </div>
      </div>
    </>
  );
}

function QuestionsTab() {
  const [mode, setMode] = useState<ResearchMode>("quick");
  const [text, setText] = useState("");
  const [comparison, setComparison] = useState<FinancialComparison | null>(null);
  // Requests still on the wire, and the number of the newest: only its reply is shown.
  const [running, setRunning] = useState(0);
  const newest = useRef(0);
  const { items, resolving } = useCompanyLookup(text, mode);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const submit = () => {
    const question = text.trim();
    if (!question) return;
    if (mode !== "report") {
      navigate(questionLink(question, mode));
      return;
    }
    const terms = splitCompanyTerms(question);
    if (terms.length === 0) return;
    const number = ++newest.current;
    setRunning((n) => n + 1);
    void api.financials(terms, comparisonPeriods).then((reply) => {
      if (!alive.current) return;
      if (number === newest.current) setComparison(reply);
      setRunning((n) => n - 1);
    });
  };

  return (
    <div
      style={{
        maxWidth: 1000,
        margin: "0 auto",
        padding: "16px 20px 32px",
        display: "grid",
        gap: 14,
      }}
    >
      <DigestStrip />
      <ModeCards mode={mode} onChange={setMode} />
      <QuestionCard
        mode={mode}
        text={text}
        onText={setText}
        items={items}
        resolving={resolving}
        fetching={running > 0}
        onSubmit={submit}
      />
      {comparison && (
        <>
          <FinancialCompareTable data={comparison} />
          {/* A reply without companies is only a note: there is no table to hand over. */}
          {comparison.companies.length > 0 && (
            <div style={{ display: "flex", alignItems: "center", gap: 12 }}>
              <Button tone="primary" onClick={() => navigate(comparisonLink(comparison))}>
                就这份财报问 AI →
              </Button>
              <span style={{ fontSize: 11.5, color: colors.text5 }}>
                表格只陈述数字；谁好谁坏要看产业背景，那部分交给模型说
              </span>
            </div>
          )}
        </>
      )}
      <PaperPositionsContext />
      <DataSourcesCard />
      <RecentResearchCard />
    </div>
  );
}
