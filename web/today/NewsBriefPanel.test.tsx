import { render, screen } from "@testing-library/react";

import type { NewsCluster, NewsDigest } from "../foundation/records";
import { NewsBriefPanel } from "./NewsBriefPanel";

const cluster = (category: string, unread: number | null): NewsCluster => ({
  category,
  label: category,
  relevance: "",
  relevance_kind: "rule",
  unread,
  items: [],
});

const digest = (clusters: NewsCluster[]): NewsDigest => ({
  clusters,
  hotspots: [],
  keyword_hits: [],
  read_later: [],
  generated_at: 0,
});

describe("NewsBriefPanel unread figures", () => {
  it.each([
    ["before the digest", null, "未读 0", "全部 0 条"],
    ["counted", digest([cluster("a", 3), cluster("b", 4)]), "未读 7", "全部 7 条"],
    [
      "a cluster without a count",
      digest([cluster("a", 3), cluster("b", null)]),
      "未读 —",
      "全部 — 条",
    ],
  ])("%s", (_, shown, head, button) => {
    render(<NewsBriefPanel digest={shown} onOpen={() => {}} />);
    const panel = screen.getByTestId("today.news").textContent;
    expect(panel).toContain(head);
    expect(screen.getByTestId("today.news.open").textContent).toContain(button);
  });
});

describe("NewsBriefPanel mentions", () => {
  it("draws a heat the engine did not send as —", () => {
    const hotspots = [
      { title: "原油", heat: 14, source: "" },
      { title: "铜", heat: null, source: "jin10" },
    ];
    render(<NewsBriefPanel digest={{ ...digest([]), hotspots }} onOpen={() => {}} />);
    expect(screen.getByText("原油").parentElement?.textContent).toBe("标签原油14");
    expect(screen.getByText("铜").parentElement?.textContent).toBe("jin10铜—");
  });
});

describe("NewsBriefPanel clusters", () => {
  it("leaves no row of an earlier digest behind when clusters share a category", () => {
    const labelled = (category: string, label: string) => ({ ...cluster(category, 1), label });
    const panel = (clusters: NewsCluster[]) => (
      <NewsBriefPanel digest={digest(clusters)} onOpen={() => {}} />
    );
    const view = render(panel([labelled("macro", "宏观"), labelled("macro", "央行")]));
    const rows = () => screen.queryAllByTestId("today.news.cluster").map((r) => r.textContent);
    expect(rows()).toEqual(["宏观1", "央行1"]);
    view.rerender(panel([labelled("energy", "能源")]));
    expect(rows()).toEqual(["能源1"]);
  });
});
