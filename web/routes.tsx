import { lazy, Suspense, useLayoutEffect, type ComponentType } from "react";

import { PageErrorBoundary } from "./foundation/layout/PageErrorBoundary";
import { PageLoading } from "./foundation/layout/PageLoading";
import { getRoute, navigate, useRoute } from "./foundation/router";

export interface PageRoute {
  path: string;
  /** The top bar's title while the page's code is loading. */
  title: string;
  page: ComponentType;
}

// Pages load on first visit, so the frame paints without waiting for every page's code.
const loaders = {
  "/": () => import("./today/TodayPage").then((m) => ({ default: m.TodayPage })),
  "/ai": () => import("./ai/AiChatPage").then((m) => ({ default: m.AiChatPage })),
  "/trade": () => import("./trade/TradePage").then((m) => ({ default: m.TradePage })),
  "/news": () => import("./today/NewsHubPage").then((m) => ({ default: m.NewsHubPage })),
  "/research": () => import("./research/ResearchPage").then((m) => ({ default: m.ResearchPage })),
  "/settings": () => import("./settings/SettingsPage").then((m) => ({ default: m.SettingsPage })),
} as const;

type PagePath = keyof typeof loaders;

const route = (path: PagePath, title: string): PageRoute => ({
  path,
  title,
  page: lazy(loaders[path]),
});

export const pageRoutes: readonly PageRoute[] = [
  route("/", "今日"),
  route("/ai", "AI 对话"),
  route("/trade", "交易台"),
  route("/news", "资讯中枢"),
  route("/research", "研究台"),
  route("/settings", "设置"),
];

/** Starts fetching the current address's page; the page's lazy load then finds it under way. */
export function preloadCurrentPage(): void {
  const { path } = getRoute();
  void (path in loaders ? loaders[path as PagePath] : loaders["/"])();
}

const home = pageRoutes[0]!;

/** The page of the current address; an unknown address becomes "/" without a history entry. */
export function RoutedPage() {
  const { path } = useRoute();
  const known = pageRoutes.find((r) => r.path === path);
  useLayoutEffect(() => {
    if (!known) navigate("/", { replace: true });
  }, [known]);
  const route = known ?? home;
  const Page = route.page;
  return (
    // Keyed by path: leaving a failed page and coming back tries it afresh.
    <PageErrorBoundary key={route.path} title={route.title}>
      <Suspense fallback={<PageLoading title={route.title} testId="page.loading" />}>
        <Page />
      </Suspense>
    </PageErrorBoundary>
  );
}
