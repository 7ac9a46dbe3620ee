import { csvText } from "./reportMath";

/** A browser download, inside the desktop shell too: the file goes where downloads go. */
export function exportCsv(rows: readonly Record<string, unknown>[], fileName: string): void {
  if (rows.length === 0) return;
  const blob = new Blob([csvText(rows)], { type: "text/csv;charset=utf-8" });
  const href = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = href;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(href);
}
