import { changedCopy } from "../foundation/decode";
import type { CalendarEvent } from "../foundation/replies";
import type { NewsCluster, NewsDigest, NewsItem, Subscription } from "../foundation/records";
import { colors, type Tone } from "../foundation/theme";
import { totalOf } from "./sourceHealth";

export const newsCategoryColors: Readonly<Record<string, string>> = {
  macro: colors.warn,
  energy: colors.cyan,
  metals: colors.purple,
  tech: colors.purple,
  finance: colors.primarySoft,
  general: colors.text4,
};

export const newsCategoryTones: Readonly<Record<string, Tone>> = {
  macro: "warn",
  energy: "cyan",
  metals: "purple",
  tech: "purple",
  finance: "primary",
  general: "default",
};

export const categoryColor = (category: string): string | undefined =>
  Object.hasOwn(newsCategoryColors, category) ? newsCategoryColors[category] : undefined;

export const categoryTone = (category: string): Tone =>
  (Object.hasOwn(newsCategoryTones, category) && newsCategoryTones[category]) || "default";

export type NewsView = "digest" | "timeline" | "unread";

export const newsViewHints: Readonly<Record<NewsView, string | null>> = {
  digest: null,
  timeline: "时间线：按时间倒序，不做归类。适合回溯，但需要你自己判断相关性。",
  unread: "未读：仅未读条目。AI 摘要不生成 —— 归类推送才有「为什么和你有关」。",
};

/** The unread articles of the category subscriptions; null when too many to hold. */
export function categoryUnread(subscriptions: readonly Subscription[]): number | null {
  return totalOf(subscriptions.filter((s) => s.kind === "category").map((s) => s.unread));
}

export interface DigestFigures {
  /** null when a cluster gives no count. */
  unread: number | null;
  sources: NonNullable<NewsDigest["sources"]>;
  /** The reply carries the key `sources`, even as null. */
  reported: boolean;
  hasSources: boolean;
  none: boolean;
  allFailed: boolean;
  failed: number;
  /** null when a source gives no figure. */
  fetched: number | null;
  modelWritten: boolean;
}

export function digestFigures(digest: NewsDigest): DigestFigures {
  const sources = digest.sources ?? [];
  const reported = Object.hasOwn(digest, "sources");
  const hasSources = sources.length > 0;
  return {
    unread: totalOf(digest.clusters.map((c) => c.unread)),
    sources,
    reported,
    hasSources,
    none: reported && !hasSources,
    allFailed: hasSources && !!digest.note,
    failed: sources.filter((s) => !s.ok).length,
    fetched: totalOf(sources.map((s) => s.fetched)),
    modelWritten: digest.clusters.some((c) => c.relevance_kind === "llm"),
  };
}

export function newsHubSubtitle(digest: NewsDigest): string {
  const f = digestFigures(digest);
  if (f.allFailed) return "所有源本轮都抓取失败 —— 下面是之前留下的内容，不是当下";
  if (f.hasSources) {
    const ok = f.sources.length - f.failed;
    return `按类别归类 · 未读 ${f.unread ?? "—"} · ${ok}/${f.sources.length} 源正常 · 本轮 ${f.fetched ?? "—"} 条`;
  }
  if (f.none) return digest.note || "资讯域未接入";
  return "资讯源状态未知 —— 这一版后端没返回源健康";
}

/** What the middle column says when no cluster is shown. */
export function newsEmptyText(digest: NewsDigest, filter: string): string {
  const f = digestFigures(digest);
  if (f.none) return digest.note || "资讯域未接入 —— 去 check 一下 news.yaml 与数据库路径";
  if (f.allFailed) return "所有源本轮都没抓到，库里也没有可展示的内容 —— 看上面的源健康带";
  if (f.reported) {
    return filter === "all"
      ? "本轮所有源都通了，但一条都没返回 —— 看上面的源健康带"
      : "该类别下本轮没有条目，切到「全部」看其他类别";
  }
  return "暂无可展示的条目";
}

export interface ClusterPaging {
  items: NewsItem[];
  shown: number;
  total: number;
  left: number;
}

/** `ended`: a page the engine answered brought nothing new, so there is nothing left to ask for. */
export function clusterPaging(
  cluster: NewsCluster,
  more: NewsItem[] | undefined,
  ended = false,
): ClusterPaging {
  const items = more ?? cluster.items;
  const total = cluster.total ?? items.length;
  const left = ended ? 0 : Math.max(0, total - items.length);
  return { items, shown: items.length, total, left };
}

/** A cluster's list followed by a later page, leaving out the items it already shows. */
export function appendUnique(shown: readonly NewsItem[], page: readonly NewsItem[]): NewsItem[] {
  const seen = new Set(shown.map((item) => item.id));
  const next = [...shown];
  for (const item of page) {
    if (seen.has(item.id)) continue;
    seen.add(item.id);
    next.push(item);
  }
  return next;
}

/** The list as it looks right after the click, with the one subscription flipped. */
export function flipSubscription(
  list: readonly Subscription[],
  id: string,
): { list: Subscription[]; enabled: boolean } {
  const current = list.find((s) => s.id === id);
  const enabled = !current?.enabled;
  return { list: list.map((s) => (s.id === id ? changedCopy(s, { enabled }) : s)), enabled };
}

/** A list read from the engine with each subscription's box as shown. */
export function keepBoxes(
  read: readonly Subscription[],
  shown: readonly Subscription[],
): Subscription[] {
  const boxes = new Map(shown.map((s) => [s.id, s.enabled]));
  return read.map((s) => {
    const enabled = boxes.get(s.id);
    return enabled === undefined || enabled === s.enabled ? s : changedCopy(s, { enabled });
  });
}

export const calendarKindLabels: Readonly<Record<string, string>> = {
  weekly: "每周",
  monthly: "每月",
  monthly_nth: "每月",
};

export const calendarKindLabel = (kind: string): string | null =>
  Object.hasOwn(calendarKindLabels, kind) ? calendarKindLabels[kind]! : null;

/** The calendar shows the first three published events and the first six still to come. */
export function calendarRows(events: readonly CalendarEvent[]): {
  passed: CalendarEvent[];
  upcoming: CalendarEvent[];
} {
  return {
    passed: events.filter((e) => e.passed).slice(0, 3),
    upcoming: events.filter((e) => !e.passed).slice(0, 6),
  };
}

/** Each hotspot's bar length as a share of the most mentioned one. */
export function heatShares(hotspots: readonly { heat: number | null }[]): number[] {
  const top = Math.max(1, ...hotspots.map((h) => h.heat || 0));
  return hotspots.map((h) => (h.heat || 0) / top);
}
