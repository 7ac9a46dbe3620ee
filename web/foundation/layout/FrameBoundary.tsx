import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  /** Names the part in the console and on the stand-in, for whoever reads a failure report. */
  part: string;
  /** What stands in for the failed part; nothing when absent. */
  fallback?: (retry: () => void) => ReactNode;
  /** A new value tries the part again (the next opening of the palette, another route). */
  resetKey?: unknown;
  children: ReactNode;
}

interface State {
  failed: boolean;
  resetKey: unknown;
}

/**
 * Fences one part of the window's frame, so that a part that cannot draw what it was given
 * costs only itself: the other parts, and the ways to leave the page, keep working.
 */
export class FrameBoundary extends Component<Props, State> {
  state: State = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error(`${this.props.part} failed`, error, info.componentStack);
  }

  private retry = () => this.setState({ failed: false });

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div data-testid="frame.error" data-part={this.props.part} style={{ display: "contents" }}>
        {this.props.fallback?.(this.retry)}
      </div>
    );
  }
}
