import { isDesktopShell } from "../foundation/connection";
import type { DailyReport } from "./morningBrief";

/** Offers the text as a browser download. */
export function downloadTextFile(text: string, filename: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: "text/markdown;charset=utf-8" }));
  try {
    const link = document.createElement("a");
    link.href = url;
    link.download = filename;
    document.body.append(link);
    link.click();
    link.remove();
  } finally {
    URL.revokeObjectURL(url);
  }
}

const failureText = (error: unknown): string =>
  error instanceof Error ? error.message : String(error);

/** Saves the report and answers the status line to show; never rejects. */
export async function exportDailyReport(build: () => DailyReport): Promise<string> {
  try {
    const report = build();
    if (!isDesktopShell()) {
      downloadTextFile(report.text, report.filename);
      return `已开始下载 ${report.filename}`;
    }
    // The shell bindings exist only inside the shell; a plain browser never requests them.
    const [{ save }, { writeTextFile }] = await Promise.all([
      import("../shell/dialog"),
      import("../shell/commands"),
    ]);
    const path = await save({
      defaultPath: report.filename,
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    if (!path) return "已取消导出";
    await writeTextFile(path, report.text);
    return `已保存到 ${path}`;
  } catch (error) {
    return `导出失败：${failureText(error)}`;
  }
}
