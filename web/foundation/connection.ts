import { useSyncExternalStore } from "react";

import { createStore } from "./store";

/** One failing engine request, keyed by its path with the query. */
export interface ApiFailure {
  path: string;
  message: string;
  /** First failure of this path since the entry appeared, ms since the epoch. */
  since: number;
}

export interface SendOptions {
  method?: string;
  body?: BodyInit | null;
  headers?: Record<string, string>;
}

/** What one request came to, before the caller's fallback is applied. */
export type RequestOutcome = { ok: true; data: unknown } | { ok: false; error: unknown };

const BASE_KEY = "desk.apiBase";
const TOKEN_KEY = "desk.token";
const SHELL_DEFAULT_BASE = "http://127.0.0.1:8000";

// ---------------------------------------------------------------------------------------------
// Address and token

/** Puts a scheme in front of a typed engine address and drops trailing slashes. */
export function normalizeBaseUrl(raw: string): string {
  const text = raw.trim().replace(/\/+$/, "");
  if (!text) return "";
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(text)) return text;
  if (/^(localhost|127\.0\.0\.1)(:\d+)?$/i.test(text)) return `http://${text}`;
  return `https://${text}`;
}

/** Whether a typed engine address can be stored: empty (the page's own origin), http or https. */
export function isEngineAddress(raw: string): boolean {
  const base = normalizeBaseUrl(raw);
  if (base === "") return true;
  try {
    const url = new URL(base);
    return (url.protocol === "http:" || url.protocol === "https:") && url.host !== "";
  } catch {
    return false;
  }
}

export function isDesktopShell(): boolean {
  return typeof window !== "undefined" && "__TORVANE__" in window;
}

// Local storage can be missing or refuse access (opaque origins, privacy modes); the page must
// still run against the default address then.
function readStored(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function writeStored(key: string, value: string): void {
  try {
    if (value) globalThis.localStorage?.setItem(key, value);
    else globalThis.localStorage?.removeItem(key);
  } catch {
    // Nothing sensible to do: the next read falls back to the default.
  }
}

// Read at each call so a test or a rebuilt page sees the current build setting.
function buildDefaultBase(): string {
  const env = (import.meta as ImportMeta & { env?: Record<string, string | undefined> }).env;
  return env?.VITE_ENGINE_BASE?.trim() ?? "";
}

/** The engine's base address; an empty text means the page's own origin. */
export function getApiBase(): string {
  const stored = readStored(BASE_KEY);
  if (stored !== null) return normalizeBaseUrl(stored);
  const builtIn = buildDefaultBase();
  if (builtIn) return normalizeBaseUrl(builtIn);
  return isDesktopShell() ? SHELL_DEFAULT_BASE : "";
}

// Storage stays the one copy of the address and the token; this only tells those who show them
// that one changed, whichever part of the page stored it (the login dialog stores both).
const connectionChanges = createStore(0);

export function setApiBase(address: string): void {
  const before = getApiBase();
  writeStored(BASE_KEY, normalizeBaseUrl(address));
  if (getApiBase() !== before) connectionChanges.update((n) => n + 1);
}

/** The stored engine address, followed through every `setApiBase`. */
export function useApiBase(): string {
  return useSyncExternalStore(connectionChanges.subscribe, getApiBase, getApiBase);
}

export function getToken(): string {
  return readStored(TOKEN_KEY) ?? "";
}

export function setToken(token: string): void {
  const before = getToken();
  writeStored(TOKEN_KEY, token.trim());
  if (getToken() !== before) connectionChanges.update((n) => n + 1);
}

/** The stored token, followed through every `setToken`. */
export function useToken(): string {
  return useSyncExternalStore(connectionChanges.subscribe, getToken, getToken);
}

export function authHeaders(): Record<string, string> {
  const token = getToken();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

/** A WebSocket URL on the engine, carrying the token as a query parameter. */
export function wsUrl(path: string): string {
  const base = getApiBase();
  let url: string;
  if (base) {
    url = base.replace(/^http/i, "ws");
  } else {
    const secure = typeof location !== "undefined" && location.protocol === "https:";
    url = `${secure ? "wss" : "ws"}://${typeof location !== "undefined" ? location.host : ""}`;
  }
  url += path;
  const token = getToken();
  if (token) url += `${path.includes("?") ? "&" : "?"}token=${encodeURIComponent(token)}`;
  return url;
}

// ---------------------------------------------------------------------------------------------
// Error registry

export const apiErrors = createStore<readonly ApiFailure[]>([]);

export function getApiErrors(): readonly ApiFailure[] {
  return apiErrors.get();
}

export function subscribeApiErrors(listener: () => void): () => void {
  return apiErrors.subscribe(listener);
}

export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function recordApiError(path: string, error: unknown): void {
  const message = errorMessage(error);
  const list = apiErrors.get();
  const index = list.findIndex((entry) => entry.path === path);
  if (index < 0) {
    apiErrors.set([...list, { path, message, since: Date.now() }]);
    return;
  }
  const entry = list[index]!;
  if (entry.message === message) return;
  apiErrors.set(list.map((e, i) => (i === index ? { ...entry, message } : e)));
}

export function clearApiError(path: string): void {
  const list = apiErrors.get();
  if (list.some((entry) => entry.path === path)) {
    apiErrors.set(list.filter((entry) => entry.path !== path));
  }
}

// ---------------------------------------------------------------------------------------------
// Window events

function emit(name: string): void {
  if (typeof window !== "undefined") window.dispatchEvent(new CustomEvent(name));
}

export function emitUnauthorized(): void {
  emit("desk:unauthorized");
}

export function emitConnFailed(): void {
  emit("desk:conn-failed");
}

// ---------------------------------------------------------------------------------------------
// Failures

/**
 * Why a request did not come back with what was asked. `down`: no answer (`status` null), no
 * answer in time, a 5xx or an unreadable body: the connection's business. `refused`: the engine
 * answered no (a 4xx other than 401), with its own words when it gave any. `unauthorized`: the
 * token was refused.
 */
export type Failure =
  | { kind: "down"; message: string; status: number | null }
  | { kind: "refused"; status: number; message: string; error: string | null }
  | { kind: "unauthorized"; message: string };

export type Outcome<T> =
  /** `size`: the characters of the reply's body, where the request read one. */
  { ok: true; data: T; size?: number } | { ok: false; failure: Failure };

/** What one answered status comes to; null for a 2xx. */
export function classifyStatus(status: number, statusText: string, body: string): Failure | null {
  if (status >= 200 && status < 300) return null;
  const message = `${status} ${statusText}`;
  if (status === 401) return { kind: "unauthorized", message };
  if (status >= 400 && status < 500) {
    return { kind: "refused", status, message, error: engineErrorText(body) };
  }
  return { kind: "down", message, status };
}

/** The engine explains a refusal in the `error` field of a JSON body. */
function engineErrorText(body: string): string | null {
  try {
    const data: unknown = JSON.parse(body);
    if (typeof data !== "object" || data === null) return null;
    const error = (data as Record<string, unknown>).error;
    return typeof error === "string" && error.trim() ? error.trim() : null;
  } catch {
    return null;
  }
}

/** The engine's own words for a refusal, when it gave any. */
export function refusalText(failure: Failure): string | null {
  return failure.kind === "refused" ? failure.error : null;
}

/** The HTTP status the engine answered with; null when no answer came. */
export function failureStatus(failure: Failure): number | null {
  return failure.kind === "unauthorized" ? 401 : failure.status;
}

// Reads hand back their fallback on failure. The fallback object carries the failure with it, so
// a page that already shows engine data can keep it instead of the fallback.
const fallbackFailures = new WeakMap<object, Failure>();

export function markFallback<T>(value: T, failure: Failure): T {
  if (typeof value === "object" && value !== null) fallbackFailures.set(value, failure);
  return value;
}

/** The failure a read's answer stands in for; null for a real reply. */
export function failureOf(value: unknown): Failure | null {
  if (value === null) return null;
  return typeof value === "object" ? (fallbackFailures.get(value) ?? null) : null;
}

// ---------------------------------------------------------------------------------------------
// Sample data on screen

// The built-in sample sets a failed read handed out, by path, until the path answers again or
// the page that got one shows the engine's last answer instead. Only while one is left does the
// banner say that sample data is on screen.
const samplesByPath = new Map<string, Set<object>>();
const samplePaths = new WeakMap<object, string>();

/** Whether any sample data handed out is still on screen. */
export const samplesShown = createStore(false);

function updateSamplesShown(): void {
  const any = samplesByPath.size > 0;
  if (samplesShown.get() !== any) samplesShown.set(any);
}

/** Notes that a read of `path` hands out this sample set in place of the engine's answer. */
export function markSample<T>(value: T, path: string): T {
  if (typeof value !== "object" || value === null) return value;
  samplePaths.set(value, path);
  const values = samplesByPath.get(path) ?? new Set<object>();
  values.add(value);
  samplesByPath.set(path, values);
  updateSamplesShown();
  return value;
}

/**
 * A read's answer that will not be shown: the page keeps the engine's last answer instead, or
 * nobody looks at it. Safe to call while a component renders: the banner hears of it after.
 */
export function setAside(value: unknown): void {
  if (typeof value !== "object" || value === null) return;
  const path = samplePaths.get(value);
  if (path === undefined) return;
  samplePaths.delete(value);
  queueMicrotask(() => {
    const values = samplesByPath.get(path);
    if (!values?.delete(value)) return;
    if (values.size === 0) samplesByPath.delete(path);
    updateSamplesShown();
  });
}

/** Forgets every sample handed out, as at page load. */
export function forgetSamples(): void {
  samplesByPath.clear();
  updateSamplesShown();
}

function dropSamples(path: string): void {
  if (samplesByPath.delete(path)) updateSamplesShown();
}

// ---------------------------------------------------------------------------------------------
// Requests

export const readTimeoutMs = 15_000;
/** For operations the engine computes on the spot (a brief, a macro board, statements). */
export const slowTimeoutMs = 60_000;

const INVALID_PATH = "请求路径无效";
const DOT_SEGMENTS = new Set([".", "..", "%2e", ".%2e", "%2e.", "%2e%2e"]);
const HEALTH_PATH = "/api/health";

/** A path segment that names no one resource: "." or ".." (in any spelling), or nothing. */
export const isUnsafeSegment = (segment: string): boolean =>
  segment === "" || DOT_SEGMENTS.has(segment.toLowerCase());

/**
 * True when the path holds a "." or ".." segment, or an empty one. URL parsing would resolve a
 * dot segment and send the request somewhere else, and percent-encoding cannot prevent that; an
 * empty id leaves "/api/admin/users/" or "/api/admin/users//capital", another resource than the
 * one meant. Such a path (an id typed as "..", or one the engine left empty) is never sent.
 */
export function hasUnsafeSegment(path: string): boolean {
  const pathname = path.split(/[?#]/, 1)[0] ?? "";
  return pathname
    .split("/")
    .some((segment, i) => isUnsafeSegment(segment) && (i > 0 || segment !== ""));
}

export const timeoutMessage = (ms: number) => `请求超时：${Math.round(ms / 1000)} 秒没有回复`;

/**
 * A signal that gives up on a request after `ms`, for the requests sent past `requestEngine`
 * (address probes, the public article read): a hung engine must not hold them forever either.
 */
export function timeoutSignal(ms: number = readTimeoutMs): AbortSignal {
  const abort = new AbortController();
  setTimeout(() => abort.abort(new Error(timeoutMessage(ms))), ms);
  return abort.signal;
}

/** Paths in the registry that are reads, so that they can be asked again once the engine is back. */
const failingReads = new Set<string>();

function noteFailure(path: string, failure: Failure, read: boolean): void {
  // A refused write is the business of the control that sent it, not of the connection.
  if (failure.kind === "refused" && !read) return;
  recordApiError(path, failure.message);
  if (read) failingReads.add(path);
  else failingReads.delete(path);
}

function noteSuccess(path: string): void {
  failingReads.delete(path);
  dropSamples(path);
  clearApiError(path);
}

export interface RequestOptions {
  /**
   * What the caller needs of a 2xx reply's body: "required" (a read: an empty or unreadable body
   * is a failure), "optional" (a write: an empty or unreadable body is null data) or "ignored"
   * (not even read). Reads require it, other methods don't.
   */
  body?: "required" | "optional" | "ignored";
  timeoutMs?: number;
}

const EMPTY_REPLY = "回复是空的";

/**
 * Sends one request to the engine and settles it: the registry and the window events are
 * updated here, the caller only picks what to hand back. Never rejects. A write's 2xx without a
 * body, or with one that is not JSON, comes back as null data.
 */
export async function requestEngine(
  path: string,
  init: RequestInit,
  options: RequestOptions = {},
): Promise<Outcome<unknown>> {
  const read = (init.method ?? "GET").toUpperCase() === "GET";
  const { body: wanted = read ? "required" : "optional", timeoutMs = readTimeoutMs } = options;
  if (hasUnsafeSegment(path)) {
    const failure: Failure = { kind: "refused", status: 0, message: INVALID_PATH, error: null };
    recordApiError(path, INVALID_PATH);
    return { ok: false, failure };
  }
  // The token this request goes with: a 401 to it says nothing about a token stored since (a
  // password change replaces it while requests sent with the old one are still on their way).
  const token = getToken();
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, timeoutMs);
  const fail = (failure: Failure): Outcome<unknown> => {
    noteFailure(path, failure, read);
    if (failure.kind === "unauthorized" && getToken() === token) emitUnauthorized();
    if (failure.kind === "down" && failure.status === null) emitConnFailed();
    return { ok: false, failure };
  };
  try {
    let res: Response;
    let body: string;
    try {
      res = await fetch(getApiBase() + path, { ...init, signal: abort.signal });
      if (wanted === "ignored" && res.ok) {
        body = "";
        void res.body?.cancel().catch(() => undefined);
      } else {
        body = await res.text();
      }
    } catch (error) {
      const message = timedOut ? timeoutMessage(timeoutMs) : errorMessage(error);
      return fail({ kind: "down", message, status: null });
    }
    const failure = classifyStatus(res.status, res.statusText, body);
    if (failure) return fail(failure);
    let data: unknown = null;
    if (wanted === "required" && body.trim() === "") {
      return fail({ kind: "down", message: EMPTY_REPLY, status: res.status });
    }
    if (wanted !== "ignored" && body.trim() !== "") {
      try {
        data = JSON.parse(body);
      } catch (error) {
        // A write the engine took is done whatever words it took it with (a plain "OK", say):
        // only a read needs the content.
        if (wanted === "required") {
          return fail({ kind: "down", message: errorMessage(error), status: res.status });
        }
      }
    }
    noteSuccess(path);
    if (path === HEALTH_PATH) recoverReads();
    return { ok: true, data, size: body.length };
  } finally {
    clearTimeout(timer);
  }
}

let recovering = false;

/**
 * The engine answers its health again: every read that failed is asked once more (its success
 * clears its entry), failed writes are forgotten (they are the user's to repeat), and the page
 * hears about it to read again what it holds, the current user among it.
 */
function recoverReads(): void {
  const stale = getApiErrors().filter((e) => e.path !== HEALTH_PATH);
  if (recovering || stale.length === 0) return;
  recovering = true;
  const retries = stale.map((entry) => {
    if (!failingReads.has(entry.path)) {
      clearApiError(entry.path);
      return Promise.resolve();
    }
    return requestEngine(entry.path, { headers: authHeaders() });
  });
  void Promise.all(retries).finally(() => {
    recovering = false;
  });
  emit("desk:reconnected");
}

/** Runs the listener each time the engine is back after failures; returns the unsubscribe. */
export function onReconnected(listener: () => void): () => void {
  if (typeof window === "undefined") return () => undefined;
  window.addEventListener("desk:reconnected", listener);
  return () => window.removeEventListener("desk:reconnected", listener);
}

function sendInit(options: SendOptions): RequestInit {
  const init: RequestInit = {
    method: options.method ?? "GET",
    headers: { ...authHeaders(), ...options.headers },
  };
  if (options.body !== undefined) init.body = options.body;
  return init;
}

/** GET; the parsed reply, or the fallback (marked with its failure) on any failure. */
export async function getJson<T>(path: string, fallback: T): Promise<T> {
  const outcome = await requestEngine(path, { headers: authHeaders() });
  return outcome.ok ? (outcome.data as T) : markFallback(fallback, outcome.failure);
}

/**
 * Any method; the parsed reply, or why it failed. A write answered 2xx without a body, or with
 * one that is not JSON, comes back as null data: done, with nothing to say.
 */
export function sendJson<T = unknown>(
  path: string,
  options: SendOptions = {},
  timeoutMs?: number,
): Promise<Outcome<T | null>> {
  return requestEngine(path, sendInit(options), {
    ...(timeoutMs !== undefined && { timeoutMs }),
  }) as Promise<Outcome<T | null>>;
}

/** DELETE without body; whether the engine answered 2xx. */
export async function deleteRequest(path: string): Promise<boolean> {
  const outcome = await requestEngine(
    path,
    { method: "DELETE", headers: authHeaders() },
    { body: "ignored" },
  );
  return outcome.ok;
}
