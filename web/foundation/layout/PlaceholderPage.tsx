import { colors } from "../theme";
import { EmptyState } from "../ui/EmptyState";
import { TopBar } from "./TopBar";

export interface PlaceholderPageProps {
  title: string;
  subtitle?: string;
  /** The page's code is on its way: show a spinner rather than the notice. */
  loading?: boolean;
}

/** The frame of a page whose content is not part of this build yet, or still loading. */
export function PlaceholderPage({ title, subtitle, loading = false }: PlaceholderPageProps) {
  return (
    <>
      <TopBar title={title} subtitle={subtitle} />
      <div
        data-testid={loading ? "page.loading" : "page.placeholder"}
        style={{ flex: 1, minHeight: 0, background: colors.canvas }}
      >
        {loading ? (
          <div style={{ display: "grid", placeItems: "center", height: "100%" }}>
            <span className="spinner" />
          </div>
        ) : (
          <EmptyState text="这一页还在建设中" hint="其他页面与全局搜索照常可用" />
        )}
      </div>
    </>
  );
}
