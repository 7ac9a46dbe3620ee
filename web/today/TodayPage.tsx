import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import { EnginePill } from "../foundation/layout/EnginePill";
import { PageLoading } from "../foundation/layout/PageLoading";
import { TopBar } from "../foundation/layout/TopBar";
import type {
  EngineStatus,
  HealthReport,
  MorningBrief,
  NewsDigest,
  RuleChain,
  ScreenFilter,
  ScreenRow,
} from "../foundation/records";
import { navigate } from "../foundation/router";
import { colors, railWidth } from "../foundation/theme";
import { EngineHealthPanel } from "./EngineHealthPanel";
import { KeyInstrumentsPanel } from "./KeyInstrumentsPanel";
import { LinkHealthPanel } from "./LinkHealthPanel";
import { MorningBriefCard } from "./MorningBriefCard";
import { NewsBriefPanel } from "./NewsBriefPanel";
import { ScreenerFullModal } from "./ScreenerFullModal";
import { SilentRulesStrip } from "./SilentRulesStrip";
import { todayGreeting, todaySubtitle } from "./healthReport";
import { screenerChatLink } from "./screeners";
import { useScreener } from "./useScreener";

/** Health and the engine's heartbeat are read again this often, hidden window or not. */
const healthPollMs = 15_000;
/** Gives the engine a moment to settle what the run changed before reading it back. */
const processedDelayMs = 800;

export function TodayPage() {
  const [health, setHealth] = useState<HealthReport | null>(null);
  const [beat, setBeat] = useState<EngineStatus | null>(null);
  const [chains, setChains] = useState<RuleChain[]>([]);
  const [filters, setFilters] = useState<ScreenFilter[]>([]);
  const [brief, setBrief] = useState<MorningBrief | null>(null);
  const [digest, setDigest] = useState<NewsDigest | null>(null);
  const [greeting] = useState(() => todayGreeting(new Date().getHours()));
  const screener = useScreener();
  const alive = useRef(true);

  // Late replies after leaving the page are dropped rather than stored.
  const keep = useCallback(
    <T,>(store: (value: T) => void) =>
      (value: T) => {
        if (alive.current) store(value);
      },
    [],
  );

  useEffect(() => {
    alive.current = true;
    void api.health().then(keep(setHealth));
    void api.chains().then(keep((r) => setChains(r.chains)));
    void api.filters().then(keep(setFilters));
    void api.morning().then(keep(setBrief));
    void api.digest().then(keep(setDigest));
    void api.engine().then(keep(setBeat));
    const timer = setInterval(() => {
      void api.health().then(keep(setHealth));
      void api.engine().then(keep(setBeat));
    }, healthPollMs);
    return () => {
      alive.current = false;
      clearInterval(timer);
    };
  }, [keep]);

  const onProcessed = useCallback(async () => {
    await new Promise((done) => setTimeout(done, processedDelayMs));
    await Promise.all([
      api.health().then(keep(setHealth)),
      api.chains().then(keep((r) => setChains(r.chains))),
      api.morning().then(keep(setBrief)),
      api.engine().then(keep(setBeat)),
    ]);
  }, [keep]);

  const onGo = useCallback((to: string) => navigate(to), []);
  const deepDive = useCallback((row: ScreenRow) => navigate(screenerChatLink(row)), []);

  if (!health) {
    return <PageLoading title="今日" subtitle="正在加载…" testId="today.loading" />;
  }

  const active = screener.state.active;
  const activeFilter = filters.find((f) => f.id === active);

  return (
    <>
      <TopBar
        title="今日"
        subtitle={todaySubtitle(health, new Date())}
        right={<EnginePill healthy={health.live ? health.healthy : null} />}
      />
      <div data-testid="today" style={{ flex: 1, minHeight: 0, display: "flex" }}>
        <main style={{ flex: 1, minWidth: 0, overflow: "auto", padding: 16 }}>
          <div
            style={{
              display: "flex",
              flexDirection: "column",
              gap: 12,
              maxWidth: 1080,
              margin: "0 auto",
            }}
          >
            <EngineHealthPanel health={health} beat={beat} chains={chains} />
            <SilentRulesStrip beat={beat} />
            {brief && (
              <MorningBriefCard
                brief={brief}
                greeting={greeting}
                onGo={onGo}
                onProcessed={onProcessed}
              />
            )}
            <KeyInstrumentsPanel
              filters={filters}
              screener={screener.state}
              onSelect={screener.select}
              onCreateFilter={() => navigate("/trade?panel=screener")}
              onDeepDive={deepDive}
              onShowAll={active === "near-expiry" ? undefined : screener.openFull}
            />
            <div style={{ display: "flex", gap: 8, fontSize: 11.5, color: colors.text5 }}>
              今日扫描 · 交易 / 研究 / 内容 全域时序
              <button
                type="button"
                onClick={() => navigate("/research")}
                style={{ color: colors.primarySoft, fontSize: 11.5 }}
              >
                查看全部 →
              </button>
            </div>
          </div>
        </main>
        <aside
          style={{
            width: railWidth,
            flexShrink: 0,
            overflow: "auto",
            padding: 12,
            borderLeft: `1px solid ${colors.line}`,
            display: "flex",
            flexDirection: "column",
            gap: 12,
          }}
        >
          <NewsBriefPanel digest={digest} onOpen={() => navigate("/news")} />
          <LinkHealthPanel health={health} chains={chains} />
        </aside>
      </div>
      {screener.full && (
        <ScreenerFullModal
          title={activeFilter?.name ?? "全部"}
          rows={screener.full.rows}
          note={screener.full.note}
          loading={screener.full.loading}
          active={active}
          onClose={screener.closeFull}
          onDeepDive={deepDive}
        />
      )}
    </>
  );
}
