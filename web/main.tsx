import "./styles.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { installHotkeys } from "./foundation/layout/hotkeys";
import { MainLayout } from "./foundation/layout/MainLayout";
import { RoutedPage } from "./routes";
import { UpdateToast } from "./settings/UpdateToast";
import { scheduleUpdateChecks } from "./settings/updateFlow";

function startMainWindow(root: HTMLElement): void {
  installHotkeys();
  // Does nothing outside the desktop shell; inside it, the shell bindings load on first use.
  scheduleUpdateChecks();
  createRoot(root).render(
    <StrictMode>
      <MainLayout page={<RoutedPage />} overlays={<UpdateToast />} />
    </StrictMode>,
  );
}

const root = document.getElementById("root");
// The positions monitor window loads this same page at "#/positions-mini" and mounts its own view
// there, alone, without the frame. That view is not part of this build yet: the window stays empty.
const isPositionsWindow = location.hash.startsWith("#/positions-mini");
if (root && !isPositionsWindow) startMainWindow(root);
