import { askAiLink, newsChatLink } from "./links";
import { parseHash } from "./router";

describe("newsChatLink", () => {
  const link = newsChatLink({ id: "n_2", title: "OPEC+ 同意延长减产 & 复核配额" });
  const query = parseHash(`#${link}`).query;

  it("hands the article over with the reference, scope and auto-send", () => {
    expect(link.startsWith("/ai?q=")).toBe(true);
    expect(link).toContain("&ref=news%3An_2");
    expect(query.get("scope")).toBe("cross");
    expect(query.get("auto")).toBe("1");
  });

  it("writes the id and title into a twelve-line prompt", () => {
    const lines = query.get("q")!.split("\n");
    expect(lines).toHaveLength(12);
    expect(lines[2]).toBe("资讯 id：n_2");
    expect(lines[3]).toBe("标题：OPEC+ 同意延长减产 & 复核配额");
    expect([lines[1], lines[4], lines[10]]).toEqual(["", "", ""]);
  });
});

it("askAiLink keeps a question with query characters intact", () => {
  const q = "a&b=c #? 你好";
  expect(parseHash(`#${askAiLink(q)}`).query.get("q")).toBe(q);
});
