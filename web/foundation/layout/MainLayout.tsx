import { lazy, Suspense, type ReactNode } from "react";

import { afterFirstPaint } from "../firstPaint";
import { palette } from "../palette";
import { colors } from "../theme";
import { ConnectionBanner } from "./ConnectionBanner";
import { FrameBoundary } from "./FrameBoundary";
import { HotkeyNavigator } from "./HotkeyNavigator";
import { LoginDialog } from "./LoginDialog";
import { PaletteFailed } from "./PaletteFailed";
import { Sidebar } from "./Sidebar";

export interface MainLayoutProps {
  /** The routed page; every page brings its own top bar. */
  page: ReactNode;
  /** Window-wide overlays of other areas (the update toast), mounted for the page's life. */
  overlays?: ReactNode;
}

/** The main window's frame: sidebar, banner over the page, and the always-mounted overlays. */
export function MainLayout({ page, overlays }: MainLayoutProps) {
  return (
    <>
      <div
        style={{
          display: "flex",
          height: "100vh",
          overflow: "hidden",
          background: colors.canvas,
        }}
      >
        <Sidebar />
        <main
          style={{
            flex: 1,
            minWidth: 0,
            display: "flex",
            flexDirection: "column",
            minHeight: 0,
          }}
        >
          <FrameBoundary part="banner">
            <ConnectionBanner />
          </FrameBoundary>
          <div
            data-testid="page"
            style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}
          >
            {page}
          </div>
        </main>
      </div>
      <FencedPalette />
      <FrameBoundary part="login">
        <LoginDialog />
      </FrameBoundary>
      <FrameBoundary part="overlays">{overlays}</FrameBoundary>
      <HotkeyNavigator />
    </>
  );
}

// Loaded right after the first paint rather than before it: nothing of it shows until Ctrl+K,
// and an opening asked for earlier is kept in the palette store until it arrives.
const CommandPalette = lazy(() =>
  afterFirstPaint
    .then(() => import("./CommandPalette"))
    .then((m) => ({ default: m.CommandPalette })),
);

/** Each opening of the palette tries it afresh, after one that failed. */
function FencedPalette() {
  const open = palette.useOpen();
  return (
    <FrameBoundary part="palette" resetKey={open} fallback={() => <PaletteFailed />}>
      <Suspense fallback={null}>
        <CommandPalette />
      </Suspense>
    </FrameBoundary>
  );
}
