import { invoke } from "./core";

export type DialogFilter = {
  name: string;
  /** Without the dot: "md". */
  extensions: string[];
};

export type SaveDialogOptions = {
  title?: string;
  /** A file name, or an absolute path whose folder the dialog opens in. */
  defaultPath?: string;
  filters?: DialogFilter[];
};

/** Asks the user where to save; resolves to the chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke("dialog", "save", { options });
}
