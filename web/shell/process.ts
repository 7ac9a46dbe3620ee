import { invoke } from "./core";

/** Ends this process and starts the program anew. */
export function restart(): Promise<void> {
  return invoke("process", "restart");
}
