// The monitor window's page on its own, for the browser tests: what the page start mounts for
// "#/positions-mini", without the rest of the workbench.
import "../styles.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { isPositionsWindow } from "../trade/monitor/monitorStorage";
import { PositionsWindow } from "../trade/monitor/PositionsWindow";

const root = document.getElementById("root");
if (root && isPositionsWindow()) {
  createRoot(root).render(
    <StrictMode>
      <PositionsWindow />
    </StrictMode>,
  );
}
