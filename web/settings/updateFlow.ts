// The page's side of self-updating: one store per page, the check, the download and install, the
// failure texts and the silent schedule. The shell bindings are loaded with import() only inside
// the desktop shell, so a plain browser never requests them.
import { useSyncExternalStore } from "react";

import { errorMessage, isDesktopShell } from "../foundation/connection";
import type { DownloadEvent } from "../shell/updater";

export type UpdatePhase =
  | "idle"
  | "checking"
  | "none"
  | "available"
  | "dismissed"
  | "downloading"
  | "installing"
  | "error"
  /** The program was built without an update address and key: nothing to check, ever. */
  | "unconfigured";

export interface UpdateState {
  phase: UpdatePhase;
  version: string | null;
  currentVersion: string | null;
  notes: string | null;
  /** 0..1, or null while no total size has been announced. */
  progress: number | null;
  downloaded: number;
  /** 0 = no size announced. */
  total: number;
  error: string;
}

const initialState: UpdateState = {
  phase: "idle",
  version: null,
  currentVersion: null,
  notes: null,
  progress: null,
  downloaded: 0,
  total: 0,
  error: "",
};

let state = initialState;
const listeners = new Set<() => void>();

export function getUpdateState(): UpdateState {
  return state;
}

export function setUpdateState(patch: Partial<UpdateState>): void {
  state = { ...state, ...patch };
  listeners.forEach((l) => l());
}

export function subscribeUpdateState(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function useUpdateState(): UpdateState {
  return useSyncExternalStore(subscribeUpdateState, getUpdateState, getUpdateState);
}

// ---------------------------------------------------------------------------------------------
// Shell access

const CHECK_TIMEOUT_MS = 20_000;

interface PendingUpdate {
  version: string;
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
}

let pendingUpdate: PendingUpdate | null = null;

async function loadShell() {
  const [app, updater] = await Promise.all([import("../shell/app"), import("../shell/updater")]);
  return { getVersion: app.getVersion, check: updater.check };
}

/** The installed version, or null when the shell cannot tell. */
export async function readAppVersion(): Promise<string | null> {
  if (!isDesktopShell()) return null;
  try {
    return await (await loadShell()).getVersion();
  } catch {
    return null;
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

function buildSetting(name: string): string {
  const env = (import.meta as ImportMeta & { env?: Record<string, string | undefined> }).env;
  return env?.[name]?.trim() ?? "";
}

/** The site that offers the installers; a build setting. */
export function downloadHost(): string {
  return buildSetting("VITE_DOWNLOAD_HOST") || "updates.torvane.invalid";
}

export function macDownloadMessage(): string {
  return `Mac 版暂不支持自动更新 —— 请到 ${downloadHost()} 下载新版（安装包会覆盖旧版，数据不受影响）`;
}

export const isMacUserAgent = (userAgent: string): boolean => /mac/i.test(userAgent);

const failureTexts: readonly [RegExp, string][] = [
  [
    /valid release JSON|Failed to fetch|NetworkError|timed out|timeout/i,
    "连不上更新服务器（检查网络，或稍后再试）",
  ],
  [/signature|verify|minisign/i, "安装包验签失败，已中止。请联系维护者重新发布"],
  [/permission|denied|not allowed/i, "没有安装权限（可能被安全软件拦截）"],
];

/** The shell's answer when the program was built without an update address and key. */
const isUnconfigured = (failure: unknown): boolean => /not configured/i.test(errorMessage(failure));

export function describeUpdateError(failure: unknown): string {
  const message = errorMessage(failure);
  for (const [pattern, text] of failureTexts) if (pattern.test(message)) return text;
  return message || "更新失败";
}

// ---------------------------------------------------------------------------------------------
// Operations

export async function checkForUpdate(options: { silent?: boolean } = {}): Promise<void> {
  const silent = options.silent === true;
  if (!isDesktopShell()) return;
  if (isMacUserAgent(navigator.userAgent)) {
    if (!silent) setUpdateState({ phase: "error", error: macDownloadMessage() });
    return;
  }
  if (state.phase === "checking" || state.phase === "downloading") return;
  if (state.phase === "unconfigured") return;
  setUpdateState({ phase: "checking", error: "" });
  try {
    const shell = await loadShell();
    const appVersion = await shell.getVersion();
    const update = await shell.check({ timeout: CHECK_TIMEOUT_MS });
    if (!update) {
      setUpdateState({ phase: silent ? "idle" : "none", currentVersion: appVersion });
      return;
    }
    pendingUpdate = update;
    setUpdateState({
      phase: "available",
      version: update.version,
      currentVersion: update.currentVersion || appVersion,
      notes: update.body || null,
    });
  } catch (failure) {
    if (isUnconfigured(failure)) setUpdateState({ phase: "unconfigured" });
    else if (silent) setUpdateState({ phase: "idle" });
    else setUpdateState({ phase: "error", error: describeUpdateError(failure) });
  }
}

export async function installUpdate(): Promise<void> {
  const update = pendingUpdate;
  if (!update) {
    await checkForUpdate();
    return;
  }
  setUpdateState({ phase: "downloading", progress: 0, downloaded: 0, total: 0, error: "" });
  let received = 0;
  let total = 0;
  try {
    await update.downloadAndInstall((event) => {
      switch (event.event) {
        case "Started":
          total = event.data.contentLength ?? 0;
          setUpdateState({ total, progress: total > 0 ? 0 : null });
          break;
        case "Progress":
          received += event.data.chunkLength ?? 0;
          setUpdateState({
            downloaded: received,
            progress: total > 0 ? Math.min(1, received / total) : null,
          });
          break;
        case "Finished":
          setUpdateState({ phase: "installing", progress: 1 });
          break;
      }
    });
    // The service installs and restarts the application; nothing is left for the page to do.
    setUpdateState({ phase: "installing" });
  } catch (failure) {
    setUpdateState({ phase: "error", error: describeUpdateError(failure) });
  }
}

export function dismissUpdate(): void {
  if (state.phase === "available") setUpdateState({ phase: "dismissed" });
}

export function clearUpdateError(): void {
  setUpdateState({ phase: "idle", error: "" });
}

const quietPhases: ReadonlySet<UpdatePhase> = new Set([
  "available",
  "downloading",
  "installing",
  "dismissed",
  "unconfigured",
]);

/** Silent checks for the life of the page; started once by the main window's page start. */
export function scheduleUpdateChecks(firstDelay = 4000, interval = 6 * 3600 * 1000): void {
  if (!isDesktopShell()) return;
  const tick = () => {
    if (!quietPhases.has(state.phase)) void checkForUpdate({ silent: true });
  };
  setTimeout(() => {
    tick();
    setInterval(tick, interval);
  }, firstDelay);
}
