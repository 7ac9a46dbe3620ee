import { lazy, Suspense, useLayoutEffect, type ComponentType } from "react";

import { PageErrorBoundary } from "./foundation/layout/PageErrorBoundary";
import { PlaceholderPage } from "./foundation/layout/PlaceholderPage";
import { navigate, useRoute } from "./foundation/router";

export interface PageRoute {
  path: string;
  /** The top bar's title while the page is loading or not built. */
  title: string;
  subtitle?: string;
  /** A lazily loaded page; absent while the page is not part of the build. */
  page?: ComponentType;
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
  {
    path: "/ai",
    title: "AI 对话",
    subtitle: "跨域问答 · 工具调用可查 · 风险分级",
    page: AiChatPage,
  },
  { path: "/trade", title: "交易台", subtitle: "盯盘 · 预警 · 纸上账户", page: TradePage },
  { path: "/news", title: "资讯中枢", page: NewsHubPage },
  {
    path: "/research",
    title: "研究台",
    subtitle: "主动提问 · 跨域取证 · 结论可追溯",
    page: ResearchPage,
  },
  { path: "/settings", title: "设置", subtitle: "提醒存引擎 · 连接存本机", page: SettingsPage },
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
    <PageErrorBoundary key={route.path}>
      {Page ? (
        <Suspense fallback={<PlaceholderPage title={route.title} loading />}>
          <Page />
        </Suspense>
      ) : (
        <PlaceholderPage title={route.title} subtitle={route.subtitle} />
      )}
    </PageErrorBoundary>
  );
}
