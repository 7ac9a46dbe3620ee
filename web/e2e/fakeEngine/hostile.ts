// Replies that are valid JSON and wrong in the ways a real service drifts: holes in lists, fields
// gone null or of another type, numbers no page can lay out, a different shape altogether. Each
// variant rewrites a good reply the same way every time, so a failure it finds reproduces.

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** Rewrites every value below (and including) the top, children first. */
function mapDeep(value: Json, leaf: (v: Json) => Json, node: (v: Json) => Json = (v) => v): Json {
  if (Array.isArray(value)) return node(value.map((x) => mapDeep(x, leaf, node)));
  if (value !== null && typeof value === "object") {
    const out: { [key: string]: Json } = {};
    for (const [k, v] of Object.entries(value)) out[k] = mapDeep(v, leaf, node);
    return node(out);
  }
  return leaf(value);
}

const numbers = (f: (n: number) => Json) => (value: Json) =>
  mapDeep(value, (v) => (typeof v === "number" ? f(v) : v));

const isObject = (v: Json): v is { [key: string]: Json } =>
  v !== null && typeof v === "object" && !Array.isArray(v);

/** Seconds since 1970 far enough ahead that no date can hold them in milliseconds. */
const beyondDates = 1e13;

export const hostileVariants = {
  /** A null before every list's first item. */
  nullItems: (value: Json) =>
    mapDeep(
      value,
      (v) => v,
      (v) => (Array.isArray(v) ? [null, ...v] : v),
    ),
  /** Every text, number and flag is null; the lists and objects stay. */
  nullFields: (value: Json) => mapDeep(value, () => null),
  /** Every object inside a list has lost all its fields. */
  emptyItems: (value: Json) =>
    mapDeep(
      value,
      (v) => v,
      (v) => (Array.isArray(v) ? v.map((x) => (isObject(x) ? {} : x)) : v),
    ),
  /** Numbers sent as text, as some services do with decimals. */
  textNumbers: numbers((n) => String(n)),
  /** Every number as large as a double gets. */
  hugeNumbers: numbers(() => 1e308),
  /** Every number below zero: counts, lengths and prices alike. */
  negativeNumbers: numbers((n) => -Math.abs(n) - 1),
  /** Every list holds each of its items twice, as a service that pages badly sends them. */
  repeatedItems: (value: Json) =>
    mapDeep(
      value,
      (v) => v,
      (v) => (Array.isArray(v) ? v.flatMap((x) => [x, x]) : v),
    ),
  /** Every number with a half added: counts and lengths that are not whole. */
  fractionNumbers: numbers((n) => n + 0.5),
  /** Every time-like number (past 2001) far beyond the range of a date. */
  farFuture: numbers((n) => (n > 1e9 ? beyondDates : n)),
  /** An object wherever a text was. */
  objectsForText: (value: Json) => mapDeep(value, (v) => (typeof v === "string" ? { text: v } : v)),
  /**
   * The whole reply of another shape: null, a text, the reply flipped between object and list, or
   * an empty object; which one is fixed by the path, so that each read gets its own.
   */
  wrongShape: (value: Json, path: string) => {
    const shapes: Json[] = [null, "hostile", Array.isArray(value) ? { items: value } : [value], {}];
    return shapes[[...path].reduce((sum, c) => sum + c.charCodeAt(0), 0) % shapes.length]!;
  },
} satisfies Record<string, (value: Json, path: string) => Json>;

export type HostileVariant = keyof typeof hostileVariants;

export const hostileVariantNames = Object.keys(hostileVariants) as HostileVariant[];

/** The reply to a read of `path`, rewritten by the variant. */
export function hostileReply(variant: HostileVariant, value: unknown, path: string): unknown {
  return hostileVariants[variant](value as Json, path);
}
