import "./styles.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { installHotkeys } from "./foundation/layout/hotkeys";
import { MainLayout } from "./foundation/layout/MainLayout";
import { RoutedPage } from "./routes";

function startMainWindow(root: HTMLElement): void {
  installHotkeys();
  // The update schedule and its toast join here once they exist: the schedule starts only
  // inside the shell and loads its shell bindings with import() there, so a plain browser never
  // requests them; the toast goes into MainLayout's overlays.
  createRoot(root).render(
    <StrictMode>
      <MainLayout page={<RoutedPage />} />
    </StrictMode>,
  );
}

const root = document.getElementById("root");
// The positions monitor window loads this same page at "#/positions-mini" and mounts its own view
// there, alone, without the frame. That view is not part of this build yet: the window stays empty.
const isPositionsWindow = location.hash.startsWith("#/positions-mini");
if (root && !isPositionsWindow) startMainWindow(root);
