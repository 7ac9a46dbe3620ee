import { lazy, Suspense, useLayoutEffect, type ComponentType } from "react";

import { PageErrorBoundary } from "./foundation/layout/PageErrorBoundary";
import { PageLoading } from "./foundation/layout/PageLoading";
import { navigate, useRoute } from "./foundation/router";

export interface PageRoute {
  path: string;
  /** The top bar's title while the page's code is loading. */
  title: string;
  page: ComponentType;
}

// Pages load on first visit, so the frame paints without waiting for every page's code.
const TodayPage = lazy(() => import("./today/TodayPage").then((m) => ({ default: m.TodayPage })));
const AiChatPage = lazy(() => import("./ai/AiChatPage").then((m) => ({ default: m.AiChatPage })));
const TradePage = lazy(() => import("./trade/TradePage").then((m) => ({ default: m.TradePage })));
const NewsHubPage = lazy(() =>
  import("./today/NewsHubPage").then((m) => ({ default: m.NewsHubPage })),
);
const ResearchPage = lazy(() =>
  import("./research/ResearchPage").then((m) => ({ default: m.ResearchPage })),
);
const SettingsPage = lazy(() =>
  import("./settings/SettingsPage").then((m) => ({ default: m.SettingsPage })),
);

export const pageRoutes: readonly PageRoute[] = [
  { path: "/", title: "今日", page: TodayPage },
  { path: "/ai", title: "AI 对话", page: AiChatPage },
  { path: "/trade", title: "交易台", page: TradePage },
  { path: "/news", title: "资讯中枢", page: NewsHubPage },
  { path: "/research", title: "研究台", page: ResearchPage },
  { path: "/settings", title: "设置", page: SettingsPage },
];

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
