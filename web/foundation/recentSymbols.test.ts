import { getRecentSymbols, pushRecentSymbol } from "./recentSymbols";

const KEY = "desk.recentSymbols";

beforeEach(() => localStorage.clear());

describe("getRecentSymbols", () => {
  it.each([
    ["absent", null, []],
    ["empty", "", []],
    ["not JSON", "[oops", []],
    ["not a list", '{"a":1}', []],
    ["mixed elements", '["A",1,null,"B",{"c":2}]', ["A", "B"]],
    ["too long", '["A","B","C","D","E","F","G"]', ["A", "B", "C", "D", "E"]],
  ])("reads a stored value that is %s", (_, stored, want) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    expect(getRecentSymbols()).toEqual(want);
  });
});

describe("pushRecentSymbol", () => {
  it.each([
    ["moves a known uid to the front", ["A", "B", "C"], "C", ["C", "A", "B"]],
    ["drops the oldest for a sixth uid", ["A", "B", "C", "D", "E"], "F", ["F", "A", "B", "C", "D"]],
    ["ignores an empty uid", ["A"], "", ["A"]],
    ["starts a list", [], "A", ["A"]],
  ])("%s", (_, before, uid, want) => {
    localStorage.setItem(KEY, JSON.stringify(before));
    pushRecentSymbol(uid);
    expect(getRecentSymbols()).toEqual(want);
  });

  it("replaces an unreadable stored value", () => {
    localStorage.setItem(KEY, "{broken");
    pushRecentSymbol("A");
    expect(localStorage.getItem(KEY)).toBe('["A"]');
  });

  it("survives a storage that refuses writes", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => pushRecentSymbol("A")).not.toThrow();
    setItem.mockRestore();
  });
});
