import { errorMessage, isDesktopShell } from "../../foundation/connection";
import { loadOnTop, loadPositionsGeom, monitorLabel } from "./monitorStorage";

/** Opens the monitor window, or brings it forward; the text to show the user, empty on success. */
export async function openPositionsWindow(): Promise<string> {
  if (!isDesktopShell()) return "浏览器预览没有独立窗口能力，直接打开 #/positions-mini 看";
  try {
    const { getAllWindows, createWebviewWindow } = await import("../../shell/window");
    const existing = (await getAllWindows()).find((w) => w.label === monitorLabel);
    if (existing) {
      await existing.show();
      await existing.unminimize();
      await existing.setFocus();
      return "";
    }
    const geom = loadPositionsGeom();
    await createWebviewWindow(monitorLabel, {
      url: "index.html#/positions-mini",
      title: "持仓监控",
      width: geom?.w ?? 1040,
      height: geom?.h ?? 660,
      ...(geom ? { x: geom.x, y: geom.y } : {}),
      minWidth: 620,
      minHeight: 420,
      resizable: true,
      alwaysOnTop: loadOnTop(),
      focus: true,
    });
    return "";
  } catch (failure) {
    return `建窗失败：${errorMessage(failure)}`;
  }
}
