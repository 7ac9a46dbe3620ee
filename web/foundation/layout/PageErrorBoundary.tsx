import { Component, type ErrorInfo, type ReactNode } from "react";

import { colors, radii } from "../theme";
import { TopBar } from "./TopBar";

interface Props {
  /** The failed page's top bar title; the bar stays, with its question field and palette key. */
  title?: string;
  children: ReactNode;
}

interface State {
  error: Error | null;
}

/**
 * Keeps a failing page from taking the frame down with it: the sidebar, the banner and the
 * palette stay usable, so the user can go elsewhere or try the page again.
 */
export class PageErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("page failed", error, info.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <>
        {this.props.title !== undefined && <TopBar title={this.props.title} />}
        <ErrorCard error={error} retry={() => this.setState({ error: null })} />
      </>
    );
  }
}

function ErrorCard({ error, retry }: { error: Error; retry: () => void }) {
  return (
    <div
      data-testid="page.error"
      role="alert"
      style={{
        margin: 24,
        padding: 20,
        background: colors.card,
        border: `1px solid ${colors.line}`,
        borderRadius: radii.cardLg,
        display: "flex",
        flexDirection: "column",
        gap: 10,
        alignItems: "flex-start",
      }}
    >
      <div style={{ fontSize: 14, fontWeight: 600, color: colors.text1 }}>这一页出错了</div>
      <div data-selectable className="mono" style={{ fontSize: 12, color: colors.up }}>
        {error.message}
      </div>
      <div style={{ fontSize: 12, color: colors.text3 }}>
        其他页面不受影响；可以先切到别的页面，或者重新打开这一页。
      </div>
      <button
        type="button"
        data-testid="page.error.retry"
        onClick={retry}
        style={{
          height: 30,
          padding: "0 14px",
          borderRadius: radii.btn,
          background: colors.block,
          border: `1px solid ${colors.line}`,
          color: colors.text2,
          fontSize: 12.5,
        }}
      >
        重新打开这一页
      </button>
    </div>
  );
}
