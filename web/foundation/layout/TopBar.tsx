import { useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from "react";

import { askAiLink } from "../links";
import { palette } from "../palette";
import { navigate } from "../router";
import { colors, radii, topbarHeight } from "../theme";
import { IconSearch } from "../ui/icons";
import { FrameBoundary } from "./FrameBoundary";
import { isComposing, modalOpen } from "./modal";
import { SessionPill } from "./SessionPill";

export interface TopBarProps {
  title: string;
  subtitle?: string;
  /** Shown at the far right, after the market-session pill. */
  right?: ReactNode;
}

/** "⌘" on a Mac, else "Ctrl": the key that opens the palette with K. */
export function paletteKeySign(userAgent: string): string {
  return /mac/i.test(userAgent) ? "⌘" : "Ctrl";
}

/** Ctrl+K or Cmd+K opens the palette, even while typing in a field. */
export function isPaletteKey(event: Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "key">): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k";
}

export function TopBar({ title, subtitle, right }: TopBarProps) {
  const sign = paletteKeySign(navigator.userAgent);

  // Listening from the commit on: a page swaps its loading bar for its own, and under preact an
  // unmounted bar's effects are cleaned up at once while a new bar's effects wait for the next
  // task, so a key pressed in between would reach neither.
  useLayoutEffect(() => {
    const openPalette = (event: globalThis.KeyboardEvent) => {
      if (!isPaletteKey(event)) return;
      event.preventDefault();
      if (!modalOpen.get()) palette.open();
    };
    window.addEventListener("keydown", openPalette);
    return () => window.removeEventListener("keydown", openPalette);
  }, []);

  return (
    <header
      data-testid="topbar"
      style={{
        display: "flex",
        alignItems: "center",
        gap: 16,
        height: topbarHeight,
        flexShrink: 0,
        padding: "0 20px",
        background: colors.canvas,
        borderBottom: `1px solid ${colors.line}`,
      }}
    >
      <div style={{ minWidth: 150, flexShrink: 0 }}>
        <h1
          data-testid="topbar.title"
          style={{ fontSize: 15, fontWeight: 600, color: colors.text1, lineHeight: 1.3 }}
        >
          {title}
        </h1>
        {subtitle && (
          <div style={{ fontSize: 10.5, color: colors.text5, lineHeight: 1.4 }}>{subtitle}</div>
        )}
      </div>
      <QuickQuestion sign={sign} />
      <div style={{ flex: 1 }} />
      {/* Engine data drawn here must not cost the bar its question field and palette key. */}
      <FrameBoundary part="topbar.session">
        <SessionPill />
      </FrameBoundary>
      <FrameBoundary part="topbar.right">{right}</FrameBoundary>
    </header>
  );
}

function QuickQuestion({ sign }: { sign: string }) {
  const fieldRef = useRef<HTMLInputElement>(null);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    // Enter also confirms a pinyin composition; that must not send the half-typed question.
    if (event.key === "Enter" && !isComposing(event.nativeEvent)) {
      const question = field.value.trim();
      if (!question) return;
      navigate(askAiLink(question));
      field.value = "";
    } else if (event.key === "Escape") {
      field.value = "";
      field.blur();
    }
  };

  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        flex: "1 1 auto",
        minWidth: 0,
        maxWidth: 560,
        height: 34,
        padding: "0 5px 0 11px",
        background: colors.card,
        border: `1px solid ${colors.line}`,
        borderRadius: radii.btn,
      }}
      onClick={() => fieldRef.current?.focus()}
    >
      <IconSearch size={15} color={colors.text4} />
      <input
        ref={fieldRef}
        data-testid="topbar.question"
        aria-label="问 AI"
        placeholder="问 AI —— 回车带着这句话去对话页"
        onKeyDown={onKeyDown}
        style={{ flex: 1, minWidth: 0, fontSize: 12.5, height: "100%" }}
      />
      <button
        type="button"
        data-testid="topbar.paletteButton"
        title={`全局搜索（${sign} K）`}
        onClick={(event) => {
          event.stopPropagation();
          palette.open();
        }}
        className="mono"
        style={{
          flexShrink: 0,
          height: 24,
          padding: "0 8px",
          borderRadius: 6,
          background: colors.block,
          border: `1px solid ${colors.line}`,
          color: colors.text3,
          fontSize: 11,
        }}
      >
        {`${sign} K`}
      </button>
    </div>
  );
}
