import { Channel, invoke } from "./core";

export type ShellEvent<T> = {
  event: string;
  /** The listener's id. */
  id: number;
  payload: T;
};

export type UnlistenFn = () => void;

/** Sends an event to every window. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke("event", "emit", { event, payload: payload ?? null });
}

/** Sends an event to the window labelled `target` only. */
export function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  return invoke("event", "emit_to", { target, event, payload: payload ?? null });
}

/** Listens in this window; the returned function removes the listener again. */
export async function listen<T>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  const channel = new Channel<ShellEvent<T>>(handler);
  let eventId: number;
  try {
    eventId = await invoke<number>("event", "listen", { event, handler: channel });
  } catch (reason) {
    channel.close();
    throw reason;
  }
  return () => {
    channel.close();
    // The page may be on its way out; a failed unlisten has nothing left to clean up.
    invoke("event", "unlisten", { event, eventId }).catch(() => {});
  };
}
