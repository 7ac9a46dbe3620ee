import "./reactOnPreact";
import "./styles.css";

import { lazy, StrictMode, Suspense } from "react";
import { createRoot } from "react-dom/client";

import { afterFirstPaint } from "./foundation/firstPaint";
import { installHotkeys } from "./foundation/layout/hotkeys";
import { MainLayout } from "./foundation/layout/MainLayout";
import { PageErrorBoundary } from "./foundation/layout/PageErrorBoundary";
import { preloadCurrentPage, RoutedPage } from "./routes";
import { scheduleUpdateChecks } from "./settings/updateFlow";
import { isPositionsWindow } from "./trade/monitor/monitorStorage";

// Fetched after the first paint, off its path: it shows only once an update has been found.
const UpdateToast = lazy(() =>
  afterFirstPaint
    .then(() => import("./settings/UpdateToast"))
    .then((m) => ({ default: m.UpdateToast })),
);

function startMainWindow(root: HTMLElement): void {
  // Marks for the start-up benchmark: the modules are evaluated, then the frame is rendered.
  performance.mark("frame:script");
  // The page's code is fetched while the frame renders, not after it.
  preloadCurrentPage();
  installHotkeys();
  // Does nothing outside the desktop shell; inside it, the shell bindings load on first use.
  scheduleUpdateChecks();
  createRoot(root).render(
    <StrictMode>
      <MainLayout
        page={<RoutedPage />}
        overlays={
          <Suspense fallback={null}>
            <UpdateToast />
          </Suspense>
        }
      />
    </StrictMode>,
  );
  performance.mark("frame:rendered");
}

// The positions monitor window loads this same page at "#/positions-mini" and shows its view
// alone: no frame, no hotkeys, no update checks.
const root = document.getElementById("root");
if (root && isPositionsWindow()) {
  // Loaded apart, so the main window never carries the monitor's code and the reverse.
  void import("./trade/monitor/PositionsWindow").then(({ PositionsWindow }) =>
    createRoot(root).render(
      <StrictMode>
        <PageErrorBoundary>
          <PositionsWindow />
        </PageErrorBoundary>
      </StrictMode>,
    ),
  );
} else if (root) {
  startMainWindow(root);
}
