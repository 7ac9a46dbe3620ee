import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";

import { api } from "../foundation/api";
import { failureOf, setAside } from "../foundation/connection";
import { changedCopy, sentId } from "../foundation/decode";
import { PageLoading } from "../foundation/layout/PageLoading";
import { TopBar } from "../foundation/layout/TopBar";
import { keepLastGood, type Held } from "../foundation/lastGood";
import { listKeys } from "../foundation/listKeys";
import { newsChatLink } from "../foundation/links";
import { ReadOrder } from "../foundation/readOrder";
import type { NewsCluster, NewsDigest, NewsItem, Subscription } from "../foundation/records";
import type { CalendarEvent } from "../foundation/replies";
import { navigate } from "../foundation/router";
import { colors } from "../foundation/theme";
import { EmptyState } from "../foundation/ui/EmptyState";
import { StaleNote } from "../foundation/ui/StaleNote";
import { Tag } from "../foundation/ui/Tag";
import { NewsClusterCard } from "./NewsClusterCard";
import { NewsRightRail } from "./NewsRightRail";
import { NewsSidebar } from "./NewsSidebar";
import { SourceHealthBand } from "./SourceHealthBand";
import {
  appendUnique,
  digestFigures,
  flipSubscription,
  keepBoxes,
  newsEmptyText,
  newsHubSubtitle,
  type NewsView,
} from "./newsHub";

export function FilterPill({
  active,
  onClick,
  children,
}: {
  active: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      data-testid="news.pill"
      aria-pressed={active}
      onClick={onClick}
      style={{
        height: 26,
        padding: "0 12px",
        borderRadius: 13,
        fontSize: 12,
        fontWeight: active ? 600 : 400,
        background: active ? "rgba(76,125,255,0.16)" : colors.card,
        color: active ? colors.primarySoft : colors.text3,
        border: active ? "none" : `1px solid ${colors.line}`,
      }}
    >
      {children}
    </button>
  );
}

const ruleNotice =
  "每簇那句相关性说明由分类规则（在跟品种 + 关注词命中）拼出，没有模型读过全文：它只回答「提到了什么」，不构成判断。";
const modelNotice = "每簇那句相关性说明由模型生成 —— 是推断不是事实，请对照原文核对。";

export function NewsHubPage() {
  // A failed reload keeps the digest the engine last gave, marked stale, over the stand-in.
  const [heldDigest, setHeldDigest] = useState<Held<NewsDigest> | null>(null);
  const setDigest = useCallback(
    (next: NewsDigest) => setHeldDigest((held) => keepLastGood(held, next)),
    [],
  );
  const digest = heldDigest?.value ?? null;
  const [subscriptions, setSubscriptions] = useState<Subscription[]>([]);
  const [events, setEvents] = useState<CalendarEvent[] | null>(null);
  const [eventsNote, setEventsNote] = useState<string | null>(null);
  const [filter, setFilter] = useState("all");
  const [view, setView] = useState<NewsView>("digest");
  const [more, setMore] = useState<Readonly<Record<string, NewsItem[]>>>({});
  const [loadingMore, setLoadingMore] = useState<ReadonlySet<string>>(() => new Set());
  // The clusters whose last page brought nothing new, with the total they had then: a digest read
  // later with another total has articles to offer again.
  const [ended, setEnded] = useState<ReadonlyMap<string, number | undefined>>(() => new Map());
  const [marking, setMarking] = useState(false);
  // Refs as well as state: a second click in the same tick must already see the first.
  const toggling = useRef<string | null>(null);
  const markingRef = useRef(false);
  // Counts the starts and answers of toggles: a list read across one may predate the toggle.
  const toggles = useRef(0);
  const alive = useRef(true);
  // The lists live in a ref as well: the next offset comes from the list as it stands, not from
  // the render that was clicked. They are kept by the cluster's key, not its category: an engine
  // that sends two clusters of one category must not have a page of one drawn in both.
  const moreRef = useRef<Readonly<Record<string, NewsItem[]>>>({});
  const pagingRef = useRef(new Set<string>());
  // Digest reads are numbered as they start: an answer to a read begun before the one on screen
  // may predate a change the engine has since taken (a toggle, a mark), so it is not shown.
  const [digestReads] = useState(() => new ReadOrder());
  const readDigest = useCallback(async () => {
    const asked = digestReads.ask();
    const d = await api.digest();
    if (!alive.current || !digestReads.take(asked)) {
      setAside(d);
      return;
    }
    setDigest(d);
  }, [setDigest, digestReads]);
  // The same for the subscription list. After the first, a failed read hands back the built-in
  // list, every subscription switched on, which would undo the user's own choices on screen: the
  // list shown stays. A list read while the user toggled may not hold the toggle yet: its counts
  // are taken, the boxes stay as shown.
  const [subscriptionReads] = useState(() => new ReadOrder());
  const readSubscriptions = useCallback(
    async (keepOnFailure: boolean) => {
      const asked = subscriptionReads.ask();
      const toggled = toggles.current;
      const subs = await api.subscriptions();
      const older = subscriptionReads.older(asked);
      if (!alive.current || older || (keepOnFailure && failureOf(subs) !== null)) {
        setAside(subs);
        return;
      }
      subscriptionReads.take(asked);
      if (toggles.current !== toggled || toggling.current !== null) {
        setSubscriptions((shown) => keepBoxes(subs, shown));
      } else {
        setSubscriptions(subs);
      }
    },
    [subscriptionReads],
  );

  useEffect(() => {
    alive.current = true;
    void (async () => {
      await readDigest();
      if (!alive.current) return;
      await readSubscriptions(false);
      if (!alive.current) return;
      const calendar = await api.events();
      if (!alive.current) return;
      setEvents(calendar.events);
      setEventsNote(calendar.note ?? null);
    })();
    return () => {
      alive.current = false;
    };
  }, [readDigest, readSubscriptions]);

  const toggle = useCallback(
    async (id: string) => {
      if (toggling.current !== null) return;
      toggling.current = id;
      toggles.current++;
      // The answer is a list read as well, numbered with the others: one read after it, such as
      // the list after marking all read, may be on screen by the time it comes.
      const asked = subscriptionReads.ask();
      const kept = subscriptions;
      const flipped = flipSubscription(kept, id);
      setSubscriptions(flipped.list);
      const row = kept.find((s) => s.id === id);
      const sent = await api.toggleSubscription(row ? sentId(row, "id") : id, flipped.enabled);
      const answer = sent.ok ? sent.data : null;
      toggling.current = null;
      toggles.current++;
      if (!alive.current) return;
      // Taken without the list (204, or only ok true): the box stays as flipped.
      const taken = sent.ok && sent.data === null;
      if (!taken && (!Array.isArray(answer) || answer.length === 0)) {
        // Only this box goes back: a list read meanwhile (after marking all read) stays.
        if (row) {
          setSubscriptions((shown) =>
            shown.map((s) => (s.id === id ? changedCopy(s, { enabled: row.enabled }) : s)),
          );
        }
        return;
      }
      if (answer && subscriptionReads.older(asked)) {
        // Only the box is news: the counts shown are newer than the answer's.
        const now = answer.find((s) => s.id === id);
        const enabled = now ? now.enabled : flipped.enabled;
        setSubscriptions((shown) =>
          shown.map((s) => (s.id === id ? changedCopy(s, { enabled }) : s)),
        );
      } else if (answer) {
        subscriptionReads.take(asked);
        setSubscriptions(answer);
      }
      await readDigest();
    },
    [subscriptions, readDigest, subscriptionReads],
  );

  const markAllRead = useCallback(async () => {
    if (markingRef.current) return;
    markingRef.current = true;
    setMarking(true);
    try {
      const sent = await api.markAllNewsRead();
      if (!sent.ok || !alive.current) return;
      await Promise.all([readDigest(), readSubscriptions(true)]);
    } finally {
      markingRef.current = false;
      if (alive.current) setMarking(false);
    }
  }, [readDigest, readSubscriptions]);

  const loadMore = useCallback(async (cluster: NewsCluster, key: string) => {
    if (pagingRef.current.has(key)) return;
    pagingRef.current.add(key);
    setLoadingMore(new Set(pagingRef.current));
    const before = moreRef.current[key] ?? cluster.items;
    const page = await api.clusterItems(cluster.category, before.length, 40);
    pagingRef.current.delete(key);
    if (!alive.current) return;
    const shown = moreRef.current[key] ?? cluster.items;
    const next = appendUnique(shown, page.items);
    // A page the engine answered without a new article: its list lost some since the digest, or
    // holds one twice, and asking again would bring the same. A failed read keeps the button.
    if (next.length === shown.length && failureOf(page) === null) {
      setEnded((before) => new Map(before).set(key, cluster.total));
    }
    moreRef.current = { ...moreRef.current, [key]: next };
    setMore(moreRef.current);
    setLoadingMore(new Set(pagingRef.current));
  }, []);

  const chat = useCallback((item: NewsItem) => navigate(newsChatLink(item)), []);

  if (!digest) {
    return <PageLoading title="资讯中枢" subtitle="正在加载…" testId="news.loading" />;
  }

  const figures = digestFigures(digest);
  const pillKeys = listKeys(digest.clusters.map((c) => c.category));
  const clusters = digest.clusters
    .map((cluster, i) => ({ cluster, key: pillKeys[i]! }))
    .filter(({ cluster }) => filter === "all" || cluster.category === filter);
  const column = { overflow: "auto", minHeight: 0 } as const;

  return (
    <>
      <TopBar
        title="资讯中枢"
        subtitle={newsHubSubtitle(digest)}
        right={
          heldDigest?.stale && heldDigest.at !== null ? (
            <StaleNote at={heldDigest.at} testId="news.stale" />
          ) : undefined
        }
      />
      <div
        data-testid="news"
        style={{
          flex: 1,
          minHeight: 0,
          display: "grid",
          gridTemplateColumns: "236px minmax(0, 1fr) 300px",
          gap: 12,
          padding: 12,
        }}
      >
        <div style={column}>
          <NewsSidebar
            subscriptions={subscriptions}
            view={view}
            onView={setView}
            onToggle={(id) => void toggle(id)}
          />
        </div>
        <div style={{ ...column, display: "flex", flexDirection: "column", gap: 12 }}>
          <SourceHealthBand
            sources={digest.sources}
            generatedAt={digest.generated_at ?? undefined}
          />
          {(figures.hasSources || digest.clusters.length > 0) && (
            <div
              data-testid="news.notice"
              style={{
                display: "flex",
                alignItems: "flex-start",
                gap: 8,
                padding: "8px 12px",
                borderRadius: 10,
                background: "rgba(76,125,255,0.07)",
                border: "1px solid rgba(76,125,255,0.16)",
                fontSize: 12,
                color: colors.text3,
              }}
            >
              <Tag tone="primary" size="sm">
                归类推送
              </Tag>
              <span>
                按「与你持仓和关注品种的相关性」排序，不按时间倒序。
                {figures.modelWritten ? modelNotice : ruleNotice}
              </span>
            </div>
          )}
          <div style={{ display: "flex", alignItems: "center", flexWrap: "wrap", gap: 6 }}>
            <FilterPill active={filter === "all"} onClick={() => setFilter("all")}>
              全部
            </FilterPill>
            {digest.clusters.map((c, i) => (
              <FilterPill
                key={pillKeys[i]}
                active={filter === c.category}
                onClick={() => setFilter(c.category)}
              >
                {c.label} <span style={{ opacity: 0.6 }}>{c.unread ?? "—"}</span>
              </FilterPill>
            ))}
            <span style={{ flex: 1 }} />
            <button
              type="button"
              data-testid="news.markAll"
              title="历史所有未读一次标记为已读（不限时间窗）"
              disabled={marking || figures.unread === 0}
              onClick={() => void markAllRead()}
              style={{
                height: 26,
                padding: "0 10px",
                borderRadius: 8,
                fontSize: 12,
                color: marking || figures.unread === 0 ? colors.text5 : colors.text2,
                background: colors.block,
              }}
            >
              {marking ? "标记中…" : "全部标记已读"}
            </button>
          </div>
          {clusters.map(({ cluster: c, key }) => (
            <NewsClusterCard
              key={key}
              cluster={c}
              more={more[key]}
              ended={ended.has(key) && ended.get(key) === c.total}
              loadingMore={loadingMore.has(key)}
              onMore={(cluster) => void loadMore(cluster, key)}
              onChat={chat}
            />
          ))}
          {clusters.length === 0 && <EmptyState text={newsEmptyText(digest, filter)} />}
        </div>
        <div style={column}>
          <NewsRightRail digest={digest} events={events} eventsNote={eventsNote} />
        </div>
      </div>
    </>
  );
}
