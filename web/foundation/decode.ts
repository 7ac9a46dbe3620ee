// The pieces every engine record is decoded with. A decoded record holds what its readers can
// draw: a number that is not a finite number reads as null, a text that is not text as "", a list
// that is not a list as empty, and a list item that does not decode is left out, not the list.

import * as v from "valibot";

export const isPlainObject = (x: unknown): x is Record<string, unknown> =>
  typeof x === "object" && x !== null && !Array.isArray(x);

/** A finite number; anything else fails (use where the record means nothing without it). */
export const finite = v.pipe(v.number(), v.finite());

/** A finite number, or null for anything else. */
export const num = v.fallback(v.nullable(finite), null);

/** Not below 0, and small enough to be held exactly: drawn, a larger one would read "1e+308". */
const countValue = v.pipe(finite, v.minValue(0), v.maxValue(Number.MAX_SAFE_INTEGER));
/** A whole number not below 0 held exactly: half a trade or a bar would read "4.5 笔平仓". */
export const wholeValue = v.pipe(v.number(), v.safeInteger(), v.minValue(0));

/** A count, or 0 for anything else. */
export const count = v.fallback(countValue, 0);

/** A count, or null where the engine sent none that reads as one: not a 0 it never said. */
export const countOrNull = v.fallback(v.nullable(countValue), null);

/** A count of things drawn as it comes ("3 笔", "共 12 条"), or 0 for anything else. */
export const wholeCount = v.fallback(wholeValue, 0);

/** A whole count, or null for anything else: not a 0 the engine never said. */
export const wholeCountOrNull = v.fallback(v.nullable(wholeValue), null);

/** A whole count up to `max` (a length something is drawn with), or 0 for anything else. */
export const upTo = (max: number) => v.fallback(v.pipe(wholeValue, v.maxValue(max)), 0);

// Far enough for any real date, near enough that every date function can still format it.
const LAST_SECOND = 253_402_300_799; // 9999-12-31 23:59:59 UTC

/** A time in Unix seconds that a date can be made of, or null. */
export const time = v.fallback(
  v.nullable(v.pipe(v.number(), v.finite(), v.minValue(-LAST_SECOND), v.maxValue(LAST_SECOND))),
  null,
);

/** A time in Unix seconds that a date can be made of; anything else fails. */
export const instant = v.pipe(
  v.number(),
  v.finite(),
  v.minValue(-LAST_SECOND),
  v.maxValue(LAST_SECOND),
);

/** Text, or "" for anything else. */
export const text = v.fallback(v.string(), "");

/**
 * An identifier (an id, a uid, a code, a symbol): text as sent, or a whole number the engine sent
 * for one, in decimal. A fraction, a number too large to be held exactly (it would name another
 * entry) and anything else fail.
 */
export const identifier = v.union([
  v.string(),
  v.pipe(
    v.number(),
    v.safeInteger(),
    v.transform((n) => String(n)),
  ),
]);

/** An identifier, or "" for anything else. */
export const identifierText = v.fallback(identifier, "");

/** Text or null (null also for anything that is not text). */
export const textOrNull = v.fallback(v.nullable(v.string()), null);

/** A yes/no, or false for anything else. */
export const flag = v.fallback(v.boolean(), false);

/** A field that may be absent; a value of the wrong kind reads as absent. */
export const opt = <T extends v.GenericSchema>(schema: T) =>
  v.fallback(v.optional(schema), undefined);

/** A nested record or null; a value that does not decode reads as null. */
export const maybe = <T extends v.GenericSchema>(schema: T) => v.fallback(v.nullable(schema), null);

/** A keyed record; a list, null or a scalar does not decode. Keys it does not name are dropped. */
export const record = <E extends v.ObjectEntries>(entries: E) =>
  v.pipe(
    v.custom<Record<string, unknown>>(isPlainObject, "Invalid type: Expected Object"),
    v.object(entries),
  );

/** Like `record`, but keeps the keys it does not name (for records read column by column). */
export const looseRecord = <E extends v.ObjectEntries>(entries: E) =>
  v.pipe(
    v.custom<Record<string, unknown>>(isPlainObject, "Invalid type: Expected Object"),
    v.looseObject(entries),
  );

// What the engine sent for a record the page may write back, beside the page's reading of it.
const sentCopies = new WeakMap<object, unknown>();

/**
 * Like the given record decoder, and remembers what the engine sent for each record it gives, so
 * that a write-back can return the fields the page could not read (`writeBack`).
 */
export const remembered = <S extends v.GenericSchema<unknown, object>>(schema: S) =>
  v.pipe(
    v.unknown(),
    v.rawTransform(({ dataset, addIssue, NEVER }): v.InferOutput<S> => {
      const r = v.safeParse(schema, dataset.value);
      if (!r.success) {
        addIssue({ message: r.issues[0].message });
        return NEVER;
      }
      sentCopies.set(r.output, dataset.value);
      return r.output;
    }),
  );

/** What the engine sent for a record decoded with `remembered`; undefined for any other. */
export const sentFor = (decoded: object): unknown => sentCopies.get(decoded);

/**
 * A copy of a record decoded with `remembered`, with the given fields changed, that remembers
 * what the engine sent for the record it was made from.
 */
export function changedCopy<T extends object>(decoded: T, change: Partial<T>): T {
  const copy = { ...decoded, ...change };
  const sent = sentCopies.get(decoded);
  if (sent !== undefined) sentCopies.set(copy, sent);
  return copy;
}

/**
 * An identifier of a record decoded with `remembered`, as it goes back to the engine in a request
 * body: a whole number the engine sent for it (read and drawn as its digits) goes back as that
 * number, for an engine that keeps it as a number would not match its digits; anything else as
 * the page reads it.
 */
export function sentId<K extends string>(
  decoded: Readonly<Record<K, string>>,
  key: K,
): string | number {
  const shown = decoded[key];
  const sent = sentCopies.get(decoded);
  const raw = isPlainObject(sent) ? sent[key] : undefined;
  return typeof raw === "number" && String(raw) === shown ? raw : shown;
}

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/**
 * The fields of `edited` as they go back to the engine. A field the user left as the page showed
 * it goes back as the engine sent it, so that a value the page could not read (and drew as its
 * default) is not overwritten; a changed one goes as the user set it, and one the engine did not
 * send at all with the page's value. A nested record is taken field by field and keeps the keys
 * the engine sent that the page does not name.
 */
export function writeBack<T extends Record<string, unknown>>(
  sent: unknown,
  shown: T,
  edited: T,
): { [K in keyof T]: unknown } {
  if (!isPlainObject(sent)) return edited;
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(edited)) {
    const was = shown[key];
    const raw = sent[key];
    if (!Object.hasOwn(sent, key)) out[key] = value;
    else if (isPlainObject(value) && isPlainObject(was) && isPlainObject(raw)) {
      out[key] = { ...raw, ...writeBack(raw, was, value) };
    } else out[key] = sameJson(value, was) ? raw : value;
  }
  return out as { [K in keyof T]: unknown };
}

/** The items of a list that decode; anything but a list fails. */
export const listOf = <T extends v.GenericSchema>(item: T) =>
  v.pipe(
    v.array(v.unknown()),
    v.transform((xs): v.InferOutput<T>[] =>
      xs.flatMap((x) => {
        const r = v.safeParse(item, x);
        return r.success ? [r.output] : [];
      }),
    ),
  );

/** The items of a list that decode; anything but a list reads as an empty list. */
export const list = <T extends v.GenericSchema>(item: T) => v.fallback(listOf(item), () => []);

/**
 * A list whose absence says something an empty list does not ("not read" against "none"): null
 * or anything but a list reads as absent.
 */
export const optList = <T extends v.GenericSchema>(item: T) => opt(listOf(item));

/**
 * Like `optList`, for a list the page writes back whole: the list it gives remembers the one the
 * engine sent (`sentFor`), items that did not decode included, so that a write-back can keep them.
 */
export const optRememberedList = <T extends v.GenericSchema>(item: T) =>
  opt(remembered(listOf(item)));

/** A series drawn against another list by position: a bad value becomes a gap, keeping places. */
export const series = v.fallback(
  v.pipe(
    v.array(v.unknown()),
    v.transform((xs) => xs.map((x) => (typeof x === "number" && Number.isFinite(x) ? x : null))),
  ),
  [],
);

/** A map of name to value; entries whose value does not decode are dropped. */
export const dict = <T extends v.GenericSchema>(value: T) =>
  v.fallback(
    v.pipe(
      v.custom<Record<string, unknown>>(isPlainObject),
      v.transform((input) => {
        const out: Record<string, v.InferOutput<T>> = {};
        for (const [name, x] of Object.entries(input)) {
          const r = v.safeParse(value, x);
          if (r.success) out[name] = r.output;
        }
        return out;
      }),
    ),
    () => ({}),
  );

/** A text among the given ones, else the default. */
export const oneOf = <const T extends readonly [string, ...string[]]>(
  options: T,
  otherwise: T[number],
) => v.fallback(v.picklist(options), otherwise);

export type Decoded<T> = { ok: true; value: T } | { ok: false };

/** Decodes a whole reply; a reply whose top level does not fit is not decoded at all. */
export function decode<T extends v.GenericSchema>(
  schema: T,
  data: unknown,
): Decoded<v.InferOutput<T>> {
  const r = v.safeParse(schema, data);
  return r.success ? { ok: true, value: r.output } : { ok: false };
}
