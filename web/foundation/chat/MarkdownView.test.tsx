import { render } from "@testing-library/react";
import { MarkdownView } from "./MarkdownView";

describe("MarkdownView", () => {
  it.each([
    ["<script>alert(1)</script>", "script"],
    ['<img src=x onerror="alert(1)">', "img"],
    ["[t](u)", "a"],
    ["**<b>x</b>**", "b"],
  ])("shows %s literally", (text, tag) => {
    const { container } = render(<MarkdownView text={text} />);
    expect(container.querySelector(tag)).toBeNull();
    expect(container.textContent).toBe(text.startsWith("**") ? "<b>x</b>" : text);
  });

  it("draws a table with one cell per header column", () => {
    const { container } = render(
      <MarkdownView text={"| a | b |\n|---|---|\n| 1 |\n| 2 | 3 | 4 |"} />,
    );
    const rows = [...container.querySelectorAll("tbody tr")].map((tr) =>
      [...tr.querySelectorAll("td")].map((td) => td.textContent),
    );
    expect(rows).toEqual([
      ["1", ""],
      ["2", "3"],
    ]);
  });

  it("numbers a list from one whatever the source says", () => {
    const { container } = render(<MarkdownView text={"3) 三\n10. 十"} />);
    expect(container.querySelector("ol")?.getAttribute("start")).toBeNull();
    expect([...container.querySelectorAll("ol li")].map((li) => li.textContent)).toEqual([
      "三",
      "十",
    ]);
  });

  it("follows a growing text", () => {
    const { container, rerender } = render(<MarkdownView text={"# 标题\n\n第一"} />);
    rerender(<MarkdownView text={"# 标题\n\n第一段 **重点**\n\n- 项"} />);
    expect(container.querySelector("strong")?.textContent).toBe("重点");
    expect(container.querySelector("li")?.textContent).toBe("项");
    rerender(<MarkdownView text="换了" />);
    expect(container.textContent).toBe("换了");
  });
});
