// Pure pieces of the storage, connection and password sections.
import { probeHealth, probeToken } from "../foundation/api";
import type { EngineStatus, HealthReport } from "../foundation/records";
import type { StorageUsage } from "../foundation/replies";
import { colors } from "../foundation/theme";
import { formatAgo, printable } from "../foundation/format";

/** Size of the local chat text in units of 1024. */
export function formatChatSize(bytes: number): string {
  if (bytes > 0 && bytes < 1024) return "<1 KB";
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}

export interface ModeRow {
  label: string;
  value: string;
  /** Colour of the value; default text when absent. */
  tone?: string;
}

function modeRow(health: HealthReport | null): ModeRow {
  const label = "当前模式";
  if (!health) return { label, value: "读取中…", tone: colors.text3 };
  if (health.live === true) return { label, value: "实时引擎", tone: colors.ok };
  return { label, value: "只读模式（未接实时行情）", tone: colors.text3 };
}

// A report that does not say whether the engine is healthy shows a dash, not a verdict.
function alertEngineRow(health: HealthReport | null): ModeRow {
  const label = "预警引擎";
  if (!health) return { label, value: "…", tone: colors.text4 };
  if (health.live !== true) return { label, value: "未运行", tone: colors.text4 };
  if (health.healthy === undefined) return { label, value: "—", tone: colors.text4 };
  if (health.healthy) return { label, value: "正常", tone: colors.ok };
  return { label, value: "有异常", tone: colors.warn };
}

/** The rows of the run-mode card. */
export function runModeRows(health: HealthReport | null, engine: EngineStatus | null): ModeRow[] {
  const rows: ModeRow[] = [modeRow(health), alertEngineRow(health)];
  if (health?.started_at) {
    rows.push({
      label: "引擎已运行",
      value: formatAgo(health.started_at, health.now_ts ?? undefined),
    });
  }
  if (engine) {
    rows.push({
      label: "引擎心跳",
      value: `${engine.alive ? "正常" : "无心跳"} · ${countShown(engine.enabled_rules) ?? "—"} 条规则启用`,
      tone: engine.alive ? colors.ok : colors.warn,
    });
  }
  return rows;
}

export type TestState = "idle" | "testing" | "ok" | "fail" | "badAddress";

/**
 * Health without credentials, then the token against "/api/meta": only a 401 there fails the
 * token, since any other answer proves the engine took it.
 */
export async function probeConnection(address: string, token: string): Promise<"ok" | "fail"> {
  const health = await probeHealth(address);
  if (!health.reached || !health.ok) return "fail";
  const meta = await probeToken(address, token);
  if (!meta.reached || meta.status === 401) return "fail";
  return "ok";
}

export const PASSWORD_DONE = "已改好，这台设备不用重登；其它设备需要重新登录";

export const passwordRefusals: Readonly<Record<number, string>> = {
  400: "旧密码不对，或新密码不合规（至少 6 位、不能和旧的一样）",
  429: "试错太多次了，过几分钟再试",
};
export const PASSWORD_FAILED = "没改成 —— 引擎没响应，稍后再试";

/** The local refusal of a new password, or null when it may be sent. */
export function checkNewPassword(next: string, again: string): string | null {
  if (next.length < 6) return "新密码至少 6 位";
  if (next !== again) return "两次输入的新密码不一样";
  return null;
}

export const shortcutRows: readonly [string, string][] = [
  ["Ctrl / ⌘ K", "全局搜索（信号 · 资讯 · 规则链路 · 页面）"],
  ["Alt + 1~5", "切页面：今日 · AI · 交易台 · 资讯 · 研究"],
  ["Esc", "逐层返回：关闭浮层 / 退出九宫格放大态"],
  ["← / →", "九宫格放大态：切换上/下一个品种"],
];

/** The storage reply when it has the figures the section shows, else null. */
export function readStorageUsage(reply: StorageUsage | null): StorageUsage | null {
  if (!reply || typeof reply.signals !== "object" || reply.signals === null) return null;
  return {
    ...reply,
    signals: { total: countShown(reply.signals.total), read: countShown(reply.signals.read) },
    chat_sessions: countShown(reply.chat_sessions),
  };
}

/** A count too large to write as digits (from 1e21 on) reads as not sent, not as "1e+21 条". */
export const countShown = (n: number | null): number | null => (printable(n) ? n : null);
