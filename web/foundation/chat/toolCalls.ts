import { colors } from "../theme";
import type { ToolCall, ToolRisk, ToolStatus } from "./chatTypes";

export interface RiskLevel {
  label: string;
  color: string;
  background: string;
  hint: string;
}

export const toolRiskLevels: Readonly<Record<ToolRisk, RiskLevel>> = {
  read: {
    label: "读",
    color: colors.text3,
    background: "rgba(154,163,182,0.12)",
    hint: "只读，不会改变任何状态",
  },
  write: {
    label: "写",
    color: colors.warn,
    background: "rgba(245,165,36,0.14)",
    hint: "会修改本地状态，已记入审计日志",
  },
  external: {
    label: "外发",
    color: colors.up,
    background: "rgba(245,71,92,0.14)",
    hint: "会向外部发出动作，后果可能无法撤回，须你点「确认执行」后才会执行",
  },
};

export const waitsForConfirmation = (c: ToolCall): boolean =>
  c.risk === "external" && c.status === "pending";

export function toolStatusLook(call: ToolCall): { label: string; color: string } {
  const looks: Record<ToolStatus, { label: string; color: string }> = {
    pending: { label: call.risk === "external" ? "待确认" : "排队中", color: colors.warn },
    running: { label: "执行中", color: colors.primarySoft },
    done: { label: "完成", color: colors.ok },
    rejected: { label: "未执行", color: colors.text5 },
    failed: { label: "失败", color: colors.up },
    cancelled: { label: "已停止", color: colors.text5 },
  };
  return looks[call.status];
}

export function summarizeToolArgs(call: ToolCall): string {
  const parts: string[] = [];
  for (const [name, value] of Object.entries(call.args)) {
    if (value === null || value === undefined || value === "" || typeof value === "object") {
      continue;
    }
    const text = String(value);
    parts.push(`${name}=${text.length > 14 ? `${text.slice(0, 14)}…` : text}`);
    if (parts.length === 2) break;
  }
  return parts.join(" · ");
}

export interface ToolCallsOverview {
  running: number;
  pending: number;
  failed: number;
  done: number;
  awaiting: boolean;
  writes: number;
  totalMs: number;
  names: string[];
  label: string;
  color: string;
}

export function overviewToolCalls(calls: readonly ToolCall[]): ToolCallsOverview {
  const count = (s: ToolStatus) => calls.filter((c) => c.status === s).length;
  const running = count("running");
  const pending = count("pending");
  const failed = count("failed");
  const done = count("done");
  const awaiting = calls.some(waitsForConfirmation);
  const failedCall = calls.find((c) => c.status === "failed");
  let look: { label: string; color: string };
  if (awaiting) look = { label: "待你确认", color: colors.up };
  else if (running) look = { label: "执行中", color: colors.primarySoft };
  else if (pending) look = { label: "排队中", color: colors.warn };
  else if (failed) {
    look = {
      label: failed === 1 && failedCall ? `${failedCall.name} 失败` : `${failed} 项失败`,
      color: colors.up,
    };
  } else if (!done) look = { label: "未执行", color: colors.text5 };
  else look = { label: "完成", color: colors.ok };
  return {
    running,
    pending,
    failed,
    done,
    awaiting,
    writes: calls.filter((c) => c.risk !== "read").length,
    totalMs: calls.reduce((sum, c) => sum + (c.duration_ms ?? 0), 0),
    names: [...new Set(calls.map((c) => c.name))],
    ...look,
  };
}

export function toolNamesLine(names: readonly string[]): string {
  const shown = names.slice(0, 3).join("、");
  return names.length > 3 ? `${shown} +${names.length - 3}` : shown;
}

/** Open while a call waits for the user; else the user's last choice, else while busy. */
export function summaryExpanded(o: ToolCallsOverview, userChoice: boolean | null): boolean {
  if (o.awaiting) return true;
  return userChoice ?? o.running + o.pending > 0;
}
