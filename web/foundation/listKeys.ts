/**
 * Keys for rows drawn from the engine's ids. An id the engine repeats (or leaves empty on
 * several rows) is numbered, so that no two rows share a key: rows sharing one are not
 * matched up on the next update, and a row of the earlier list stays on screen.
 */
export function listKeys(ids: readonly string[]): string[] {
  const taken = new Set<string>();
  return ids.map((id) => {
    let key = id;
    for (let n = 1; taken.has(key); n++) key = `${id}#${n}`;
    taken.add(key);
    return key;
  });
}

/** The first item of each key, in the order given. */
export function firstPerKey<T>(items: readonly T[], key: (item: T) => string): T[] {
  const seen = new Set<string>();
  return items.filter((item) => {
    const k = key(item);
    if (seen.has(k)) return false;
    seen.add(k);
    return true;
  });
}
