import "./effectTiming";
import "./styles.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { installHotkeys } from "./foundation/layout/hotkeys";
import { MainLayout } from "./foundation/layout/MainLayout";
import { PageErrorBoundary } from "./foundation/layout/PageErrorBoundary";
import { RoutedPage } from "./routes";
import { UpdateToast } from "./settings/UpdateToast";
import { scheduleUpdateChecks } from "./settings/updateFlow";
import { isPositionsWindow } from "./trade/monitor/monitorStorage";

function startMainWindow(root: HTMLElement): void {
  // Marks for the start-up benchmark: the modules are evaluated, then the frame is rendered.
  performance.mark("frame:script");
  installHotkeys();
  // Does nothing outside the desktop shell; inside it, the shell bindings load on first use.
  scheduleUpdateChecks();
  createRoot(root).render(
    <StrictMode>
      <MainLayout page={<RoutedPage />} overlays={<UpdateToast />} />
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
