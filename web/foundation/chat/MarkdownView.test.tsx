import { render } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { act } from "react";
import { markdownChunkSize } from "./markdown";
import { markdownFrameBudget, MarkdownView } from "./MarkdownView";
import { StreamBuffer } from "./streamText";

describe("MarkdownView", () => {
  // The blocks are styled by the page's style sheet.
  beforeAll(() => {
    const sheet = document.createElement("style");
    sheet.textContent = readFileSync(join(import.meta.dirname, "../../styles.css"), "utf8");
    document.head.append(sheet);
    return () => sheet.remove();
  });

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
    expect(getComputedStyle(pre!).whiteSpace).toBe("pre");
    expect(getComputedStyle(pre!).overflowX).toBe("auto");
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

  describe("fed the pieces of a streaming answer", () => {
    afterEach(() => vi.restoreAllMocks());

    /** Paragraphs enough for more than one full group of runs. */
    const count = markdownChunkSize * markdownChunkSize + 70;
    const answer = Array.from({ length: count }, (_, i) => `第 ${i} 段`).join("\n\n");

    it("reads each character once and draws what the whole text draws", () => {
      vi.useFakeTimers();
      const reads: [number, number][] = [];
      const slice = StreamBuffer.prototype.slice;
      vi.spyOn(StreamBuffer.prototype, "slice").mockImplementation(function (
        this: StreamBuffer,
        from: number,
        to?: number,
      ) {
        reads.push([from, Math.min(to ?? this.length, this.length)]);
        return slice.call(this, from, to);
      });
      const buffer = new StreamBuffer();
      const view = (length: number) => (
        <MarkdownView text={{ buffer, length }} growing trailing={<span>▍</span>} />
      );
      const { container, rerender } = render(view(0));
      for (let at = 0; at < answer.length; at += 2039) {
        buffer.append(answer.slice(at, at + 2039));
        rerender(view(buffer.length));
      }
      expect(reads.map(([from]) => from)).toEqual([0, ...reads.slice(0, -1).map(([, to]) => to)]);
      expect(reads.at(-1)![1]).toBe(answer.length);

      const blocks = [...container.querySelectorAll("[data-testid='chat.markdown'] div")].filter(
        (d) => d.children.length === 0 || d.lastElementChild?.tagName === "SPAN",
      );
      expect(blocks.map((d) => d.textContent)).toEqual(
        Array.from({ length: count }, (_, i) => `第 ${i} 段${i === count - 1 ? "▍" : ""}`),
      );
      // Only the first block sits flush with the top. Each run places its blocks from where it
      // starts, and the open text from where the runs end: the first two blocks of each run and
      // the last block show every place. (Each block's style costs the whole style sheet: all
      // thousand of them took a second, and tens of seconds on a loaded runner.)
      const placed = blocks.filter((_, i) => i % markdownChunkSize < 2 || i === count - 1);
      expect(placed.filter((d) => getComputedStyle(d).marginTop === "0px")).toEqual([blocks[0]]);

      // The answer in full, as "done" hands it over, continues from the pieces.
      rerender(<MarkdownView text={answer} />);
      expect(reads.at(-1)![1]).toBe(answer.length);
      const whole = render(<MarkdownView text={answer} />);
      drawFrames(whole.container);
      expect(container.innerHTML).toBe(whole.container.innerHTML);
      vi.useRealTimers();
      // A thousand blocks drawn twice: slow on a loaded runner, whatever the code.
    }, 30_000);

    it("keeps each block's element as its run and group fill up", () => {
      const buffer = new StreamBuffer();
      const view = (length: number) => <MarkdownView text={{ buffer, length }} growing />;
      const { container, rerender } = render(view(0));
      /** The paragraphs' elements, in order. */
      const paragraphs = () =>
        [...container.querySelectorAll("div")].filter((d) => d.children.length === 0);
      /** Each paragraph's element when it was first drawn whole, its run still open. */
      const seen: Element[] = [];
      // Pieces far shorter than a run, so that every block is drawn before its run fills.
      for (let at = 0; at < answer.length; at += 40) {
        buffer.append(answer.slice(at, at + 40));
        rerender(view(buffer.length));
        const whole = answer.slice(0, at + 40).split("\n\n").length - 1;
        seen.push(...paragraphs().slice(seen.length, whole));
      }
      expect(seen.length).toBe(count - 1);
      const now = paragraphs();
      expect(seen.flatMap((el, i) => (now[i] === el ? [] : [i]))).toEqual([]);
    }, 30_000);
  });

  describe("a text that streams faster than frames", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("draws at most a frame's worth in a frame, however many pieces came in it", () => {
      const answer = Array.from({ length: 3000 }, (_, i) => `第 ${i} 段`).join("\n\n");
      const buffer = new StreamBuffer();
      const view = () => <MarkdownView text={{ buffer, length: buffer.length }} growing />;
      const { container, rerender } = render(view());
      const drawn = () => container.textContent!.length;
      buffer.append(answer.slice(0, 5 * markdownFrameBudget));
      rerender(view());
      const first = drawn();
      expect(first).toBeLessThanOrEqual(markdownFrameBudget);
      // More pieces, each told before the view's next frame, as a store tells of them.
      for (let at = 5 * markdownFrameBudget; at < answer.length; at += 1000) {
        buffer.append(answer.slice(at, at + 1000));
        rerender(view());
      }
      expect(drawn()).toBe(first);
      const frames = drawFrames(container);
      frames
        .slice(1)
        .forEach((n, i) => expect(n - frames[i]!).toBeLessThanOrEqual(markdownFrameBudget));
      expect(frames.at(-1)).toBe(answer.replaceAll("\n\n", "").length);
    });
  });

  describe("a text longer than a frame's worth", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    const paragraphs = Array.from({ length: 900 }, (_, i) => `第 ${i} 段 😀`).join("\n\n");
    // A frame's worth ends inside the pair of the emoji at its end.
    const pairs = `a${"😀".repeat(markdownFrameBudget)}`;
    const whole = (t: string) => t;
    const pieces = (t: string) => ({ buffer: bufferOf(t), length: t.length });

    it.each([
      ["paragraphs, whole", paragraphs, whole],
      ["paragraphs, as pieces", paragraphs, pieces],
      ["surrogate pairs, whole", pairs, whole],
      ["surrogate pairs, as pieces", pairs, pieces],
    ])("given %s, is drawn a frame's worth at a time, up to its end", (_name, text, as) => {
      const { container } = render(<MarkdownView text={as(text)} />);
      const drawn = drawFrames(container);
      const once = render(<MarkdownView text={text} />);
      drawFrames(once.container);
      expect(container.innerHTML).toBe(once.container.innerHTML);
      expect(container.textContent).toBe(text.replaceAll("\n\n", ""));
      expect(drawn.length).toBeGreaterThanOrEqual(Math.ceil(text.length / markdownFrameBudget));
      // No frame draws more than its share (the blank lines between paragraphs are not drawn).
      drawn
        .slice(1)
        .forEach((n, i) => expect(n - drawn[i]!).toBeLessThanOrEqual(markdownFrameBudget));
    });
  });
});

/** Lets frames pass until the view draws no more; the length of its text after each. */
function drawFrames(container: HTMLElement): number[] {
  const drawn: number[] = [];
  for (let i = 0; i < 100; i++) {
    // A surrogate pair is never cut in two.
    expect(container.textContent).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])/);
    const n = container.textContent!.length;
    if (n === drawn.at(-1)) break;
    drawn.push(n);
    act(() => vi.advanceTimersByTime(20));
  }
  return drawn;
}

function bufferOf(text: string): StreamBuffer {
  const b = new StreamBuffer();
  b.append(text);
  return b;
}
