import { useEffect, useState } from "react";

import { api } from "./api";
import type { CurrentUser, Permissions } from "./records";

export type PermissionName = keyof Permissions;

let cached: CurrentUser | null = null;
let inFlight: Promise<CurrentUser> | null = null;
const listeners = new Set<(user: CurrentUser) => void>();

export function getCurrentUser(): CurrentUser | null {
  return cached;
}

export function setCurrentUser(user: CurrentUser): void {
  cached = user;
  listeners.forEach((l) => l(user));
}

/** Reads "/api/me"; callers that come while a read is on its way share it. */
export function refreshMe(): Promise<CurrentUser> {
  if (inFlight) return inFlight;
  const request = api.me().then((user) => {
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

/** Administrators hold every permission; nobody holds one before the user is known. */
export function hasPermission(user: CurrentUser | null, name: PermissionName): boolean {
  if (!user) return false;
  if (user.is_admin === true) return true;
  return Boolean(user.perms?.[name]);
}

export function useMe(): CurrentUser | null {
  const [user, setUser] = useState(cached);
  useEffect(() => {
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
