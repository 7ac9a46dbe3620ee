import { firstPerKey, listKeys } from "./listKeys";

it.each<[string, string[], string[]]>([
  ["distinct ids", ["a", "b"], ["a", "b"]],
  ["a repeated id", ["a", "b", "a", "a"], ["a", "b", "a#1", "a#2"]],
  ["empty ids", ["", ""], ["", "#1"]],
  ["an id that looks numbered", ["a", "a#1", "a"], ["a", "a#1", "a#2"]],
])("keys %s apart", (_name, ids, keys) => {
  expect(listKeys(ids)).toEqual(keys);
  expect(new Set(listKeys(ids)).size).toBe(ids.length);
});

it("keeps the first item of each key, in the order given", () => {
  const items = [
    { id: "b", n: 1 },
    { id: "a", n: 2 },
    { id: "b", n: 3 },
    { id: "", n: 4 },
    { id: "", n: 5 },
  ];
  expect(firstPerKey(items, (item) => item.id).map((item) => item.n)).toEqual([1, 2, 4]);
});
