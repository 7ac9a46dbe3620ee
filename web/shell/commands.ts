import { invoke } from "./core";

/**
 * Creates or truncates the file at `path` and writes `content` as UTF-8, unchanged. Rejects with
 * the text to show, such as "写入 /x/r.md 失败：No such file or directory (os error 2)".
 */
export function writeTextFile(path: string, content: string): Promise<void> {
  return invoke(null, "write_text_file", { path, content });
}
