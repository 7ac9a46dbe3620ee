import { useEffect, useRef } from "react";
import { clearApiError, getApiBase, getToken, recordApiError } from "./connection";
import { decode } from "./decode";
import { Signal } from "./records";

const EVENTS_PATH = "/api/events";

/** The stream's URL; EventSource cannot send headers, so the token rides in the query. */
export function signalEventsUrl(): string {
  const token = getToken();
  return `${getApiBase()}${EVENTS_PATH}${token ? `?token=${encodeURIComponent(token)}` : ""}`;
}

/** Hands one "signal" event's data to the handler, or records why it could not. */
export function dispatchSignalData(data: string, handler: (signal: Signal) => void): void {
  let parsed: unknown;
  try {
    parsed = JSON.parse(data);
  } catch {
    recordApiError(EVENTS_PATH, "信号事件不是合法 JSON");
    return;
  }
  // A well-formed event that is not a signal would only crash the page reading it.
  const signal = decode(Signal, parsed);
  if (!signal.ok) {
    recordApiError(EVENTS_PATH, "信号事件格式不符");
    return;
  }
  clearApiError(EVENTS_PATH);
  handler(signal.value);
}

/**
 * Calls the handler with every signal the engine pushes while the calling component is mounted.
 * The platform client reconnects by itself; a changed handler does not reopen the stream.
 */
export function useSignalEvents(handler: (signal: Signal) => void): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    if (typeof EventSource === "undefined") return;
    const source = new EventSource(signalEventsUrl());
    const onSignal = (event: MessageEvent<string>) =>
      dispatchSignalData(event.data, (signal) => latest.current(signal));
    source.addEventListener("signal", onSignal);
    return () => {
      source.removeEventListener("signal", onSignal);
      source.close();
    };
  }, []);
}
