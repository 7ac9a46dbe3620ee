const RECENT_KEY = "desk.recentSymbols";

/** How many recently opened symbols are kept. */
export const recentSymbolsMax = 5;

/** The recently opened symbols (uids), most recent first; anything unreadable reads as none. */
export function getRecentSymbols(): string[] {
  let stored: unknown;
  try {
    const text = localStorage.getItem(RECENT_KEY);
    if (!text) return [];
    stored = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(stored)) return [];
  return stored.filter((uid): uid is string => typeof uid === "string").slice(0, recentSymbolsMax);
}

export function pushRecentSymbol(uid: string): void {
  if (!uid) return;
  const next = [uid, ...getRecentSymbols().filter((u) => u !== uid)].slice(0, recentSymbolsMax);
  try {
    localStorage.setItem(RECENT_KEY, JSON.stringify(next));
  } catch {
    // A full or refused storage only costs the palette its recent list.
  }
}
