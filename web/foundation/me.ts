import { useEffect, useState } from "react";

import { failureOf, onReconnected } from "./connection";
import { loadApi } from "./lazyApi";
import type { CurrentUser, Permissions } from "./records";

export type PermissionName = keyof Permissions;

let cached: CurrentUser | null = null;
/** Whether `cached` is what the engine said, not the offline stand-in. */
let fromEngine = false;
let inFlight: Promise<CurrentUser> | null = null;
const listeners = new Set<(user: CurrentUser) => void>();

export function getCurrentUser(): CurrentUser | null {
  return cached;
}

export function setCurrentUser(user: CurrentUser): void {
  cached = user;
  fromEngine = failureOf(user) === null;
  listeners.forEach((l) => l(user));
}

/** Reads "/api/me"; callers that come while a read is on its way share it. */
export function refreshMe(): Promise<CurrentUser> {
  if (inFlight) return inFlight;
  const request = loadApi().then(async ({ api }) => {
    const user = await api.me();
    // A user the engine has named stays named through a failed read: the offline stand-in would
    // take the AI page and the permissions away while the engine is only briefly gone.
    if (cached && fromEngine && failureOf(user)) return cached;
    setCurrentUser(user);
    return user;
  });
  inFlight = request;
  // `me` never rejects; finally still clears the mark should that ever change.
  void request.finally(() => {
    if (inFlight === request) inFlight = null;
  });
  return request;
}

/**
 * Reads "/api/me" after the engine has changed the user (a reset of their book): a read already on
 * its way may have been answered from before the change, so this one is asked once it settles.
 */
export function rereadMe(): Promise<CurrentUser> {
  const earlier = inFlight;
  return earlier ? earlier.then(() => refreshMe()) : refreshMe();
}

/** Administrators hold every permission; nobody holds one before the user is known. */
export function hasPermission(user: CurrentUser | null, name: PermissionName): boolean {
  if (!user) return false;
  if (user.is_admin === true) return true;
  return Boolean(user.perms?.[name]);
}

// Once the engine is back, the user is read again, so the offline stand-in goes by itself.
let watchingReconnects = false;
function watchReconnects(): void {
  if (watchingReconnects) return;
  watchingReconnects = true;
  onReconnected(() => void refreshMe());
}

export function useMe(): CurrentUser | null {
  const [user, setUser] = useState(cached);
  useEffect(() => {
    watchReconnects();
    listeners.add(setUser);
    // The user may have arrived between the first render and this effect.
    if (cached) setUser(cached);
    else void refreshMe();
    return () => {
      listeners.delete(setUser);
    };
  }, []);
  return user;
}

export function usePermission(name: PermissionName): boolean {
  return hasPermission(useMe(), name);
}

export function useIsAdmin(): boolean {
  return useMe()?.is_admin === true;
}
