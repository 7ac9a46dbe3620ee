import { composeQuestion, parseAiQuery, researchModeFromQuery, researchPrompts } from "./chatPage";

const query = (s: string) => new URLSearchParams(s);

describe("parseAiQuery", () => {
  it.each([
    [
      "ref=market:CN.SHFE.au2610",
      [{ type: "market", symbol: "CN.SHFE.au2610", label: "CN.SHFE.au2610" }],
    ],
    ["ref=position:SC&sym=SC", [{ type: "position", symbol: "SC", label: "SC 持仓" }]],
    ["ref=news:n_2:extra", [{ type: "news", id: "n_2", label: "资讯原文" }]],
    ["ref=other:x&sym=SC", null],
    ["sym=SC", [{ type: "market", symbol: "SC", label: "SC" }]],
    ["sym=SC&news=n_1", [{ type: "news", id: "n_1", label: "资讯原文" }]],
    ["q=hi", null],
  ])("%s gives the references %o", (s, refs) => {
    expect(parseAiQuery(query(s)).refs).toEqual(refs);
  });

  it("keys the automatic send by question, ref and news", () => {
    const a = parseAiQuery(query("q=a&auto=1&ref=news:1&sym=x"));
    expect(a).toMatchObject({ q: "a", auto: true, autoKey: "a|news:1|" });
    expect(parseAiQuery(query("q=a&auto=1&ref=news:1&sym=y")).autoKey).toBe(a.autoKey);
    expect(parseAiQuery(query("q=b&auto=1")).autoKey).not.toBe(a.autoKey);
    expect(parseAiQuery(query("q=a&auto=")).auto).toBe(false);
  });

  it.each([
    ["research=deep", "deep"],
    ["research=report", "report"],
    ["research=quick", null],
    ["", null],
  ])("%s preselects %s", (s, mode) => expect(researchModeFromQuery(query(s))).toBe(mode));
});

describe("composeQuestion", () => {
  it("sends nothing blank", () => {
    expect(composeQuestion("  \n ", null, [], null)).toBeNull();
  });

  it("a research mode prefixes only what is sent and adds a chip", () => {
    const out = composeQuestion("  金价？ ", "deep", [], "cross")!;
    expect(out.shown).toBe("金价？");
    expect(out.sent).toBe(researchPrompts.deep + "金价？");
    expect(out.research).toBe("deep");
    expect(out.refs).toEqual([{ type: "research", mode: "deep", label: "深度研究" }]);
  });

  it.each([
    ["cross", "cross"],
    [null, undefined],
    ["other", undefined],
  ])("scope %s without a mode sends research %s", (scope, research) => {
    expect(composeQuestion("q", null, [], scope)).toMatchObject({ sent: "q", research });
  });
});
