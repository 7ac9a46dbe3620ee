import { useSyncExternalStore } from "react";

/** Where the page is: the path after "#" and its query. */
export interface Route {
  path: string;
  query: URLSearchParams;
}

/** Splits an address fragment ("#/ai?q=…") into its path and query; an empty path is "/". */
export function parseHash(hash: string): Route {
  const text = hash.startsWith("#") ? hash.slice(1) : hash;
  const at = text.indexOf("?");
  const path = at < 0 ? text : text.slice(0, at);
  return {
    path: path === "" ? "/" : path,
    query: new URLSearchParams(at < 0 ? "" : text.slice(at + 1)),
  };
}

/** The paths the main layout has a page for; any other address falls back to "/". */
export const pagePaths: readonly string[] = [
  "/",
  "/ai",
  "/trade",
  "/news",
  "/research",
  "/settings",
];

/** Whether a link from engine data ("/trade?sym=…") leads to one of the pages. */
export const isPageLink = (to: string): boolean =>
  to.startsWith("/") && pagePaths.includes(parseHash(to).path);

/** The address that opens a route, for links. */
export const routeHref = (to: string): string => `#${to}`;

/** "/" is active only on itself; any other route also on the paths below it. */
export function isActivePath(route: string, path: string): boolean {
  if (route === "/") return path === "/";
  return path === route || path.startsWith(`${route}/`);
}

const currentHash = () => (typeof location === "undefined" ? "" : location.hash);

// One snapshot per address, so that React sees the same object until the address changes.
let snapshotHash = currentHash();
let snapshot = parseHash(snapshotHash);
const listeners = new Set<() => void>();

/** Takes the current address into the snapshot; true when it changed. */
function sync(): boolean {
  const hash = currentHash();
  if (hash === snapshotHash) return false;
  snapshotHash = hash;
  snapshot = parseHash(hash);
  return true;
}

const notify = () => listeners.forEach((l) => l());

function refresh(): void {
  if (sync()) notify();
}

function subscribe(listener: () => void): () => void {
  if (listeners.size === 0) window.addEventListener("hashchange", refresh);
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) window.removeEventListener("hashchange", refresh);
  };
}

export function getRoute(): Route {
  // A snapshot read may run during a render: the other subscribers hear of a change afterwards.
  if (sync()) queueMicrotask(notify);
  return snapshot;
}

/**
 * Opens a route ("/trade?sym=…"). A plain navigation adds a history entry; `replace` swaps the
 * current one, as for an unknown address that must not stay reachable with Back.
 */
export function navigate(to: string, options: { replace?: boolean } = {}): void {
  const hash = routeHref(to);
  if (options.replace) {
    // replaceState raises no hashchange, so tell the subscribers ourselves.
    history.replaceState(history.state, "", hash);
    refresh();
  } else {
    location.hash = hash;
    refresh();
  }
}

export function useRoute(): Route {
  return useSyncExternalStore(subscribe, getRoute, getRoute);
}
