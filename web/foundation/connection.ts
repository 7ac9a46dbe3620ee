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

export function setApiBase(address: string): void {
  writeStored(BASE_KEY, normalizeBaseUrl(address));
}

export function getToken(): string {
  return readStored(TOKEN_KEY) ?? "";
}

export function setToken(token: string): void {
  writeStored(TOKEN_KEY, token.trim());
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
// Requests

const INVALID_PATH = "请求路径无效";
const DOT_SEGMENTS = new Set([".", "..", "%2e", ".%2e", "%2e.", "%2e%2e"]);

/**
 * True when the path holds a "." or ".." segment. URL parsing would resolve it and send the
 * request somewhere else, and percent-encoding cannot prevent that, so such a path (an id typed
 * as "..", say) is never sent.
 */
export function hasDotSegment(path: string): boolean {
  const pathname = path.split(/[?#]/, 1)[0] ?? "";
  return pathname.split("/").some((segment) => DOT_SEGMENTS.has(segment.toLowerCase()));
}

function statusError(res: Response): Error {
  return new Error(`${res.status} ${res.statusText}`);
}

/**
 * Sends one request to the engine and settles it: the registry and the window events are
 * updated here, the caller only picks what to hand back. Never rejects.
 */
export async function requestEngine(
  path: string,
  init: RequestInit,
  readBody: boolean,
): Promise<RequestOutcome> {
  if (hasDotSegment(path)) {
    const error = new Error(INVALID_PATH);
    recordApiError(path, error);
    return { ok: false, error };
  }
  let res: Response;
  try {
    res = await fetch(getApiBase() + path, init);
  } catch (error) {
    recordApiError(path, error);
    emitConnFailed();
    return { ok: false, error };
  }
  try {
    if (res.status === 401) emitUnauthorized();
    if (!res.ok) {
      void res.body?.cancel().catch(() => undefined);
      throw statusError(res);
    }
    let data: unknown = true;
    if (readBody) data = JSON.parse(await res.text());
    else await res.body?.cancel();
    clearApiError(path);
    return { ok: true, data };
  } catch (error) {
    recordApiError(path, error);
    return { ok: false, error };
  }
}

/** GET; the parsed reply, or the fallback on any failure. */
export async function getJson<T>(path: string, fallback: T): Promise<T> {
  const outcome = await requestEngine(path, { headers: authHeaders() }, true);
  return outcome.ok ? (outcome.data as T) : fallback;
}

/** Any method; the parsed reply, or null on any failure. */
export async function sendJson<T = unknown>(
  path: string,
  options: SendOptions = {},
): Promise<T | null> {
  const init: RequestInit = {
    method: options.method ?? "GET",
    headers: { ...authHeaders(), ...options.headers },
  };
  if (options.body !== undefined) init.body = options.body;
  const outcome = await requestEngine(path, init, true);
  return outcome.ok ? (outcome.data as T) : null;
}

/** DELETE without body; whether the engine answered 2xx. */
export async function deleteRequest(path: string): Promise<boolean> {
  const outcome = await requestEngine(path, { method: "DELETE", headers: authHeaders() }, false);
  return outcome.ok;
}
