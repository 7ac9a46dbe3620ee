import { listKeys } from "./listKeys";

it.each<[string, string[], string[]]>([
  ["distinct ids", ["a", "b"], ["a", "b"]],
  ["a repeated id", ["a", "b", "a", "a"], ["a", "b", "a#1", "a#2"]],
  ["empty ids", ["", ""], ["", "#1"]],
  ["an id that looks numbered", ["a", "a#1", "a"], ["a", "a#1", "a#2"]],
])("keys %s apart", (_name, ids, keys) => {
  expect(listKeys(ids)).toEqual(keys);
  expect(new Set(listKeys(ids)).size).toBe(ids.length);
});
