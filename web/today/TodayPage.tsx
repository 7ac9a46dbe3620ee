import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import { failureOf } from "../foundation/connection";
import { EnginePill } from "../foundation/layout/EnginePill";
import { PageLoading } from "../foundation/layout/PageLoading";
import { TopBar } from "../foundation/layout/TopBar";
import { keepLastGood, type Held } from "../foundation/lastGood";
import type {
  ChainsReply,
  EngineStatus,
  HealthReport,
  MorningBrief,
  NewsDigest,
  ScreenFilter,
  ScreenRow,
} from "../foundation/records";
import { navigate } from "../foundation/router";
import { colors, railWidth } from "../foundation/theme";
import { StaleNote } from "../foundation/ui/StaleNote";
import { EngineHealthPanel } from "./EngineHealthPanel";
import { KeyInstrumentsPanel } from "./KeyInstrumentsPanel";
import { LinkHealthPanel } from "./LinkHealthPanel";
import { NewsBriefPanel } from "./NewsBriefPanel";
import { ScreenerFullModal } from "./ScreenerFullModal";
import { SilentRulesStrip } from "./SilentRulesStrip";
import { todayGreeting, todaySubtitle } from "./healthReport";
import { screenerChatLink } from "./screeners";
import { useScreener } from "./useScreener";

// A run of the brief is a chat turn, so the card reads the chat store, whose code (and the
// restoring of the stored conversation) the rest of the page has no use for: it loads once there
// is a brief to show, never on the way to the page's first paint.
const MorningBriefCard = lazy(() =>
  import("./MorningBriefCard").then((m) => ({ default: m.MorningBriefCard })),
);

/** Health and the engine's heartbeat are read again this often, hidden window or not. */
const healthPollMs = 15_000;
/** Gives the engine a moment to settle what the run changed before reading it back. */
const processedDelayMs = 800;

export function TodayPage() {
  const [heldHealth, setHeldHealth] = useState<Held<HealthReport> | null>(null);
  const [heldBeat, setHeldBeat] = useState<Held<EngineStatus> | null>(null);
  const [heldChains, setHeldChains] = useState<Held<ChainsReply> | null>(null);
  const [filters, setFilters] = useState<ScreenFilter[]>([]);
  const [heldBrief, setHeldBrief] = useState<Held<MorningBrief> | null>(null);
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
  // The panels are read again on a timer and after a brief run: once the engine has answered,
  // a failed read keeps its answer on screen, marked stale, instead of the sample data.
  const setHealth = useCallback((next: HealthReport) => {
    setHeldHealth((held) => keepLastGood(held, next));
  }, []);
  const setBeat = useCallback((next: EngineStatus) => {
    setHeldBeat((held) => keepLastGood(held, next));
  }, []);
  const setChains = useCallback((next: ChainsReply) => {
    setHeldChains((held) => keepLastGood(held, next));
  }, []);
  const setBrief = useCallback((next: MorningBrief) => {
    setHeldBrief((held) => keepLastGood(held, next));
  }, []);

  useEffect(() => {
    alive.current = true;
    void api.health().then(keep(setHealth));
    void api.chains().then(keep(setChains));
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
  }, [keep, setHealth, setBeat, setChains, setBrief]);

  // Answers whether every read came from the engine: a failed one keeps the last answer (or a
  // stand-in) on screen, and the brief must not be called regenerated then.
  const onProcessed = useCallback(async () => {
    await new Promise((done) => setTimeout(done, processedDelayMs));
    const stored =
      <T,>(store: (value: T) => void) =>
      (value: T) => {
        keep(store)(value);
        return failureOf(value) === null;
      };
    const answered = await Promise.all([
      api.health().then(stored(setHealth)),
      api.chains().then(stored(setChains)),
      api.morning().then(stored(setBrief)),
      api.engine().then(stored(setBeat)),
    ]);
    return answered.every(Boolean);
  }, [keep, setHealth, setBeat, setChains, setBrief]);

  const onGo = useCallback((to: string) => navigate(to), []);
  const deepDive = useCallback((row: ScreenRow) => navigate(screenerChatLink(row)), []);

  const health = heldHealth?.value;
  const beat = heldBeat?.value ?? null;
  const chains = heldChains?.value.chains ?? [];
  const brief = heldBrief?.value ?? null;
  // One note for the page: the oldest answer still on screen says how old the page may be.
  const staleSince = [heldHealth, heldBeat, heldChains, heldBrief]
    .filter((held) => held?.stale && held.at !== null)
    .map((held) => held?.at ?? 0);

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
        right={
          <>
            {staleSince.length > 0 && (
              <StaleNote at={Math.min(...staleSince)} testId="today.stale" />
            )}
            <EnginePill healthy={health.live ? health.healthy : null} />
          </>
        }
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
              <Suspense fallback={null}>
                <MorningBriefCard
                  brief={brief}
                  greeting={greeting}
                  onGo={onGo}
                  onProcessed={onProcessed}
                />
              </Suspense>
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
          staleAt={screener.full.staleAt}
          active={active}
          onClose={screener.closeFull}
          onDeepDive={deepDive}
        />
      )}
    </>
  );
}
