import { useEffect, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { keepLastGoodFor, type HeldFor } from "../../foundation/lastGood";
import { onPageReturn } from "../../foundation/pageReturn";
import type { RuleChain, TradeSnapshot } from "../../foundation/records";
import type { PaperReport } from "../../foundation/replies";
import { Card } from "../../foundation/ui/Card";
import { SectionHeader } from "../../foundation/ui/SectionHeader";
import { StaleNote } from "../../foundation/ui/StaleNote";
import { colors } from "../../foundation/theme";
import { RuleChainsPanel } from "../rail/RuleChainsPanel";
import type { SignalPulse } from "../signalPulse";
import { AccountOverview } from "./AccountOverview";
import { EquityCurve } from "./EquityCurve";
import { FillsCard, initialFilters, type PaperFilters } from "./FillsCard";
import { LedgerNote } from "./LedgerNote";
import type { PositionActions } from "./positionActions";
import { PositionsCard } from "./PositionsCard";
import { RuleStatsCard, TradeStatsCard } from "./StatsCards";

export interface PaperAccountTabProps {
  active: boolean;
  snapshot: TradeSnapshot;
  /** The snapshot is the last one the engine gave (or a stand-in): its latest read failed. */
  stale: boolean;
  busy: boolean;
  actions: PositionActions;
  chains: readonly RuleChain[];
  pulse: SignalPulse;
  onFocusChart: (uid: string) => void;
}

const refreshMs = 15_000;

function equityCaption(report: PaperReport | null): string {
  const n = report?.equity_daily.length ?? 0;
  if (n >= 2) return "每日权益 · 现金 + 持仓市值（含浮动）";
  if (n === 1) return "今日权益 · 现金 + 持仓市值（含浮动）";
  return "已实现口径 · 平仓时点";
}

export function PaperAccountTab(props: PaperAccountTabProps) {
  const { active, snapshot, pulse } = props;
  const [filters, setFilters] = useState<PaperFilters>(initialFilters);
  // The last report with the query it was read for.
  const [read, setRead] = useState<HeldFor<PaperReport> | null>(null);
  const held = read?.held ?? null;
  const report = held?.value ?? null;
  const [loading, setLoading] = useState(false);
  const [tick, setTick] = useState(0);
  const instrument = snapshot.instrument;

  // The report follows the page's rhythm, but only while this tab is the one showing.
  useEffect(() => {
    if (!active) return;
    const bump = () => {
      if (document.visibilityState === "visible") setTick((t) => t + 1);
    };
    const timer = setInterval(bump, refreshMs);
    const stopReturn = onPageReturn(bump);
    return () => {
      clearInterval(timer);
      stopReturn();
    };
  }, [active]);
  // Only a new pulse counts, not the tab becoming active.
  const activeNow = useRef(active);
  activeNow.current = active;
  useEffect(() => {
    if (activeNow.current && pulse.n > 0) setTick((t) => t + 1);
  }, [pulse]);

  useEffect(() => {
    if (!active) return;
    let current = true;
    setLoading(true);
    const days = Number(filters.days);
    const query = {
      ...(days > 0 ? { days } : {}),
      symbol: filters.symbol,
      rule_id: filters.rule,
      closed_only: filters.closedOnly,
      ...(instrument === "option" || instrument === "futures" ? { instrument } : {}),
    };
    const key = JSON.stringify(query);
    void api.paper(query).then((next) => {
      if (!current) return;
      // A failed re-read keeps the statistics, curve and fills that were on screen; those of
      // other filters are not this query's report, so a failed read for new filters shows none.
      setRead((before) => keepLastGoodFor(before, key, next));
      setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [active, filters.days, filters.symbol, filters.rule, filters.closedOnly, instrument, tick]);

  const missing = report?.ledger?.missing_closes ?? [];
  return (
    <div
      style={{ display: "flex", flexDirection: "column", gap: 12, maxWidth: 1280, width: "100%" }}
    >
      <AccountOverview
        s={snapshot}
        stale={props.stale}
        initialCash={report?.initial_cash ?? 0}
        foot={<LedgerNote ledger={report?.ledger} />}
      />
      <Card>
        <SectionHeader
          title="净值曲线"
          extra={
            <span style={{ display: "inline-flex", gap: 10, alignItems: "baseline" }}>
              {held?.stale && <StaleNote at={held.at} testId="paper.reportStale" />}
              <span style={{ fontSize: 11, color: colors.text5 }}>{equityCaption(report)}</span>
            </span>
          }
        />
        <EquityCurve
          days={report?.equity_daily ?? []}
          points={report?.equity_curve ?? []}
          initialCash={report?.initial_cash ?? 0}
        />
        {missing.length > 0 && (
          <div style={{ fontSize: 10.5, color: colors.warn, marginTop: 6 }}>
            {`这条线是账户自己的权益（现金 + 持仓市值），不受流水缺口影响。 但流水里缺了 ${missing.length} 笔平仓， 下面「交易统计」「按品种汇总」会少算这几笔。`}
          </div>
        )}
      </Card>
      <PositionsCard
        s={snapshot}
        busy={props.busy}
        actions={props.actions}
        onFocusChart={props.onFocusChart}
      />
      <div style={{ display: "grid", gridTemplateColumns: "1fr 1fr", gap: 12 }}>
        <TradeStatsCard report={report} openPositions={snapshot.positions.length} />
        <RuleStatsCard
          rows={report?.by_rule ?? []}
          option={report?.stats?.instrument === "option"}
        />
      </div>
      <FillsCard report={report} loading={loading} filters={filters} onFilters={setFilters} />
      {props.chains.length > 0 && (
        <RuleChainsPanel chains={props.chains} onFocus={props.onFocusChart} />
      )}
    </div>
  );
}
