import { getRoute, isActivePath, isPageLink, navigate, parseHash } from "./router";

describe("parseHash", () => {
  it.each([
    ["", "/", ""],
    ["#", "/", ""],
    ["#/", "/", ""],
    ["#/trade", "/trade", ""],
    ["#/trade?sym=CN.SHFE.au2612", "/trade", "sym=CN.SHFE.au2612"],
    ["#/ai?q=%E4%BD%A0%E5%A5%BD&auto=1", "/ai", "q=%E4%BD%A0%E5%A5%BD&auto=1"],
    ["#?q=1", "/", "q=1"],
  ])("%j", (hash, path, query) => {
    const route = parseHash(hash);
    expect(route.path).toBe(path);
    expect(route.query.toString()).toBe(query);
  });

  it("decodes query values", () => {
    expect(parseHash("#/ai?q=%E4%BD%A0%20%E5%A5%BD&ref=news%3An_2").query.get("q")).toBe("你 好");
    expect(parseHash("#/ai?ref=news%3An_2").query.get("ref")).toBe("news:n_2");
  });
});

describe("isActivePath", () => {
  it.each([
    ["/", "/", true],
    ["/", "/trade", false],
    ["/trade", "/trade", true],
    ["/trade", "/trade/live", true],
    ["/trade", "/trader", false],
    ["/news", "/trade", false],
  ])("route %s on %s", (route, path, want) => {
    expect(isActivePath(route, path)).toBe(want);
  });
});

describe("navigate", () => {
  beforeEach(() => history.replaceState(null, "", "#/"));

  it("adds a history entry for a plain navigation", () => {
    const before = history.length;
    navigate("/trade?sym=A");
    expect(history.length).toBe(before + 1);
    expect(getRoute().path).toBe("/trade");
    expect(getRoute().query.get("sym")).toBe("A");
  });

  it("replaces the entry when asked", () => {
    const before = history.length;
    navigate("/news", { replace: true });
    expect(history.length).toBe(before);
    expect(location.hash).toBe("#/news");
    expect(getRoute().path).toBe("/news");
  });

  it("keeps the same snapshot until the address changes", () => {
    navigate("/research");
    expect(getRoute()).toBe(getRoute());
  });
});

describe("isPageLink", () => {
  it.each([
    ["/trade?sym=CN.SHFE.rb2601", true],
    ["/", true],
    ["/research", true],
    ["/nowhere", false],
    ["https://example.com/x", false],
    ["trade", false],
    ["", false],
  ])("%j leads to a page: %s", (to, want) => {
    expect(isPageLink(to)).toBe(want);
  });
});
