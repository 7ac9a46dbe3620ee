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

  it("keeps the source's numbers, also after a nested bullet", () => {
    const { container } = render(<MarkdownView text={"3) 三\n10. 十\n   - 细节\n11. 十一"} />);
    const items = [...container.querySelectorAll("ol li")];
    expect(items.map((li) => [li.getAttribute("value"), li.textContent])).toEqual([
      ["3", "三"],
      ["10", "十"],
      ["11", "十一"],
    ]);
  });

  it("draws a fence as a code block with its lines, never as markup", () => {
    const code = "const a = 1;\n\n  <b>**不加粗**</b>";
    const { container } = render(<MarkdownView text={"看：\n```ts\n" + code + "\n```"} />);
    const pre = container.querySelector("pre");
    expect(pre?.textContent).toBe(code);
    expect(pre?.style.whiteSpace).toBe("pre");
    expect(pre?.style.overflowX).toBe("auto");
    expect(container.querySelector("b, strong")).toBeNull();
  });

  it.each([
    ["a paragraph", "一段话", "div"],
    ["a list", "- a\n- b", "li"],
    ["a fence", "```\nx", "pre"],
    ["nothing yet", "", "div"],
  ])("puts the trailing mark at the end of %s", (_name, text, tag) => {
    const { container } = render(
      <MarkdownView text={text} growing trailing={<span className="cursor-blink">▍</span>} />,
    );
    const cursor = container.querySelector(".cursor-blink")!;
    expect(cursor.parentElement?.tagName).toBe(tag.toUpperCase());
    expect(cursor.nextSibling).toBeNull();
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
