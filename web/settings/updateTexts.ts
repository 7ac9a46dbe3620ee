import { colors } from "../foundation/theme";
import type { UpdateState } from "./updateFlow";

/** Rounded per cent of the download, or null while no total has been announced. */
export function progressPercent(progress: number | null): number | null {
  return progress === null ? null : Math.round(progress * 100);
}

const megabytes = (bytes: number): string => `${(bytes / 1024 / 1024).toFixed(1)}M`;

/** "downloaded / total" when the size is known, the downloaded size alone otherwise. */
export function downloadSizeText(state: Pick<UpdateState, "downloaded" | "total">): string {
  if (state.total > 0) return `${megabytes(state.downloaded)} / ${megabytes(state.total)}`;
  return state.downloaded > 0 ? megabytes(state.downloaded) : "";
}

export interface ToastHead {
  title: string;
  sub: string;
  dot: string;
}

/** The toast's head, or null in the phases where it stays hidden. */
export function toastHead(state: UpdateState): ToastHead | null {
  switch (state.phase) {
    case "available":
      return {
        title: `发现新版本 ${state.version ?? ""}`,
        sub: `当前 ${state.currentVersion ?? "—"} · 下载后自动安装并重启`,
        dot: colors.primary,
      };
    case "downloading":
      return { title: "正在下载更新", sub: "下载中请勿关闭应用", dot: colors.primary };
    case "installing":
      return {
        title: "正在安装，应用会自动重启",
        sub: "安装完成后会自己打开，不用手动操作",
        dot: colors.ok,
      };
    case "error":
      return { title: "更新失败", sub: state.error, dot: colors.up };
    default:
      return null;
  }
}

/** The About card's status beside its button. */
export function aboutStatus(state: UpdateState): { text: string; color: string } | null {
  switch (state.phase) {
    case "checking":
      return { text: "正在检查…", color: colors.text3 };
    case "none":
      return { text: "已是最新版本", color: colors.ok };
    case "available":
      return { text: `有新版本 ${state.version ?? ""} 可更新`, color: colors.primarySoft };
    case "downloading": {
      const percent = progressPercent(state.progress);
      return {
        text: `正在下载 ${percent === null ? "" : `${percent}%`}`,
        color: colors.primarySoft,
      };
    }
    case "installing":
      return { text: "正在安装，应用会自动重启", color: colors.ok };
    case "error":
      return { text: state.error, color: colors.up };
    case "unconfigured":
      return { text: "此版本未配置自动更新", color: colors.text3 };
    default:
      return null;
  }
}
