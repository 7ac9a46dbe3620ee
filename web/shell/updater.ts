// The page's side of the shell's update service ("updater"): check for a newer release, then
// download and install it with progress reported through a channel.
import { Channel, invoke } from "./core";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface CheckOptions {
  /** Milliseconds the whole check may take. */
  timeout?: number;
}

export interface DownloadOptions {
  /** Milliseconds the whole download may take; without it only a stalled transfer fails. */
  timeout?: number;
}

interface UpdateMetadata {
  version: string;
  currentVersion: string;
  date?: string;
  body?: string;
}

const service = "updater";

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function optionalText(value: unknown): value is string | undefined {
  return value === undefined || typeof value === "string";
}

export function parseUpdateMetadata(reply: unknown): UpdateMetadata {
  if (
    !isRecord(reply) ||
    typeof reply.version !== "string" ||
    typeof reply.currentVersion !== "string" ||
    !optionalText(reply.date) ||
    !optionalText(reply.body)
  ) {
    throw new Error("the update service answered with an unexpected shape");
  }
  const { version, currentVersion, date, body } = reply;
  return { version, currentVersion, date, body };
}

// Every event reaches the page before the command settles, so the channel can close then.
async function withEvents(
  command: string,
  onEvent: ((event: DownloadEvent) => void) | undefined,
  timeout: number | undefined,
): Promise<void> {
  const channel = new Channel<DownloadEvent>(onEvent);
  try {
    await invoke(service, command, { onEvent: channel, ...timeoutArgs(timeout) });
  } finally {
    channel.close();
  }
}

function timeoutArgs(timeout: number | undefined): { timeout?: number } {
  return timeout === undefined ? {} : { timeout };
}

/** A release newer than the running program, found by `check`. */
export class Update {
  readonly version: string;
  readonly currentVersion: string;
  readonly date: string | undefined;
  readonly body: string | undefined;

  constructor(metadata: UpdateMetadata) {
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    this.date = metadata.date;
    this.body = metadata.body;
  }

  /** Downloads and verifies the package; `install` then puts it in place. */
  async download(
    onEvent?: (event: DownloadEvent) => void,
    options?: DownloadOptions,
  ): Promise<void> {
    await withEvents("download", onEvent, options?.timeout);
  }

  /** Installs the downloaded package; the program then restarts. */
  async install(): Promise<void> {
    await invoke(service, "install", {});
  }

  /** Resolves once the package is installed; the program then restarts. */
  async downloadAndInstall(
    onEvent?: (event: DownloadEvent) => void,
    options?: DownloadOptions,
  ): Promise<void> {
    await withEvents("download_and_install", onEvent, options?.timeout);
  }
}

/** Answers the newer release, or null when the running program is the newest. */
export async function check(options?: CheckOptions): Promise<Update | null> {
  const reply: unknown = await invoke(service, "check", timeoutArgs(options?.timeout));
  return reply === null || reply === undefined ? null : new Update(parseUpdateMetadata(reply));
}
