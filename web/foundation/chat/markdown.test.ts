import {
  appendMarkdown,
  emptyMarkdown,
  parseMarkdownBlocks,
  splitInlineMarkdown,
  type MarkdownBlock,
  markdownBlocks,
  markdownChunkSize,
} from "./markdown";

describe("parseMarkdownBlocks", () => {
  it.each<[string, string, MarkdownBlock[]]>([
    [
      "a table with a missing cell",
      "| a | b |\n|---|:--:|\n| 1 |",
      [{ kind: "table", head: ["a", "b"], rows: [["1"]] }],
    ],
    [
      "escaped pipes inside cells",
      "|k|v|\n|-|-|\n|a\\|b|c|",
      [{ kind: "table", head: ["k", "v"], rows: [["a|b", "c"]] }],
    ],
    [
      "pipe rows without a divider",
      "| a | b |\n| c | d |",
      [
        { kind: "p", text: "| a | b |" },
        { kind: "p", text: "| c | d |" },
      ],
    ],
    [
      "a table ends at the first line that is no row",
      "|a|\n|-|\n|1|\ntext",
      [
        { kind: "table", head: ["a"], rows: [["1"]] },
        { kind: "p", text: "text" },
      ],
    ],
    ["six hashes are a heading", "###### 六级", [{ kind: "h", level: 6, text: "六级" }]],
    ["seven hashes are text", "####### 七级", [{ kind: "p", text: "####### 七级" }]],
    ["a hash before a letter is text", "#tag", [{ kind: "p", text: "#tag" }]],
    ["an indented hash is text", "  # x", [{ kind: "p", text: "  # x" }]],
    ["three dashes are a rule", "  ---  ", [{ kind: "hr" }]],
    ["four dashes are text", "----", [{ kind: "p", text: "----" }]],
    ["three stars are a rule", "***", [{ kind: "hr" }]],
    [
      "numbered lists keep the source's numbers",
      "3) 三\n10. 十",
      [{ kind: "ol", items: ["三", "十"], numbers: [3, 10] }],
    ],
    [
      "a numbered list broken by a nested bullet goes on with its own number",
      "1. 看库存\n   - 周度数据\n2. 看价差",
      [
        { kind: "ol", items: ["看库存"], numbers: [1] },
        { kind: "ul", items: ["周度数据"] },
        { kind: "ol", items: ["看价差"], numbers: [2] },
      ],
    ],
    [
      "a fence keeps its lines, blank ones and Markdown included",
      "前\n```python\ndef f():\n\n    return **1**  # <b>\n```\n后",
      [
        { kind: "p", text: "前" },
        { kind: "code", text: "def f():\n\n    return **1**  # <b>" },
        { kind: "p", text: "后" },
      ],
    ],
    [
      "a fence closes only with its own marker, at least as long",
      "~~~~\n```\n~~~\n~~~~~\nx",
      [
        { kind: "code", text: "```\n~~~" },
        { kind: "p", text: "x" },
      ],
    ],
    [
      "an indented fence takes its indent off the lines",
      "  ```\n  a\n    b\n  ```",
      [{ kind: "code", text: "a\n  b" }],
    ],
    ["an unclosed fence runs to the end", "```\na\n\nb", [{ kind: "code", text: "a\n\nb" }]],
    [
      "back-quotes after the marker make no fence",
      "``` a ` b\nc",
      [{ kind: "p", text: "``` a ` b c" }],
    ],
    ["bullets of every marker", "- a\n* b\n  + c", [{ kind: "ul", items: ["a", "b", "c"] }]],
    ["quotes join with spaces", "> a\n>b\n  > c", [{ kind: "quote", text: "a b c" }]],
    [
      "a paragraph joins lines until a block starts",
      "one\r\ntwo\n- item\nthree\n> q\nfour\n\nfive",
      [
        { kind: "p", text: "one two" },
        { kind: "ul", items: ["item"] },
        { kind: "p", text: "three" },
        { kind: "quote", text: "q" },
        { kind: "p", text: "four" },
        { kind: "p", text: "five" },
      ],
    ],
    [
      "an indented quote marker continues a paragraph",
      "a\n  > b",
      [{ kind: "p", text: "a   > b" }],
    ],
    [
      "html is only text",
      "<script>alert(1)</script>",
      [{ kind: "p", text: "<script>alert(1)</script>" }],
    ],
  ])("%s", (_name, text, want) => {
    expect(parseMarkdownBlocks(text)).toEqual(want);
  });
});

describe("splitInlineMarkdown", () => {
  it.each<[string, [string, string][]]>([
    [
      "a **bold** b",
      [
        ["text", "a "],
        ["bold", "bold"],
        ["text", " b"],
      ],
    ],
    ["**a*b**", [["bold", "a*b"]]],
    ["****", [["text", "****"]]],
    ["``", [["text", "``"]]],
    [
      "run `npm i` now",
      [
        ["text", "run "],
        ["code", "npm i"],
        ["text", " now"],
      ],
    ],
    ["`**x**`", [["code", "**x**"]]],
    ['<img src=x onerror="alert(1)">', [["text", '<img src=x onerror="alert(1)">']]],
    ["[t](u)", [["text", "[t](u)"]]],
    ["*single* stars", [["text", "*single* stars"]]],
  ])("%s", (text, want) => {
    expect(splitInlineMarkdown(text).map((p) => [p.kind, p.text])).toEqual(want);
  });
});

describe("appendMarkdown", () => {
  const answer = [
    "## 结论",
    "",
    "SC 原油 **偏强**，理由如下：",
    "1. 库存下降",
    "2. `OPEC` 减产",
    "",
    "| 品种 | 涨跌 |",
    "|---|---|",
    "| SC | +1.2% |",
    "| FU | \\| |",
    "",
    "```",
    "code",
    "",
    "still code",
    "```",
    "after the fence",
    "> 数据来自 quote 工具",
    "   \t",
    "---",
    "最后一段\r\n接着",
    "",
  ].join("\n");

  it.each([1, 2, 3, 7])("streamed in pieces of %i gives the whole-text parse", (size) => {
    let cache = emptyMarkdown;
    for (let at = 0; at < answer.length; at += size) {
      cache = appendMarkdown(cache, answer.slice(at, at + size));
      const sofar = answer.slice(0, at + size);
      expect(markdownBlocks(cache)).toEqual(parseMarkdownBlocks(sofar));
      expect(cache.length).toBe(sofar.length);
    }
  });

  it("keeps only the text after the last settled block", () => {
    const cache = appendMarkdown(appendMarkdown(emptyMarkdown, "# t\n\npara"), " more\n\n- it");
    expect(cache.open).toBe("- it");
    expect(cache.length).toBe("# t\n\npara more\n\n- it".length);
    // A fence keeps its blank lines: nothing in it settles before it closes.
    expect(appendMarkdown(emptyMarkdown, "a\n\n```\nx\n\ny\n").open).toBe("```\nx\n\ny\n");
  });

  it("keeps settled blocks as the same objects, in full runs and groups that stay the same", () => {
    const a = appendMarkdown(emptyMarkdown, "# t\n\npara");
    const b = appendMarkdown(a, " more");
    expect(markdownBlocks(b)[0]).toBe(markdownBlocks(a)[0]);
    expect(markdownBlocks(b)[1]).toEqual({ kind: "p", text: "para more" });

    const paragraphs = (from: number, to: number) =>
      Array.from({ length: to - from }, (_, i) => `p${from + i}\n\n`).join("");
    const group = markdownChunkSize * markdownChunkSize;
    const first = appendMarkdown(emptyMarkdown, paragraphs(0, markdownChunkSize + 1));
    const more = appendMarkdown(first, paragraphs(markdownChunkSize + 1, group + 3));
    const most = appendMarkdown(more, paragraphs(group + 3, group + 40));
    expect(more.groups[0]![0]).toBe(first.groups[0]![0]);
    expect(more.groups.map((g) => g.map((c) => c.length))).toEqual([
      Array(markdownChunkSize).fill(markdownChunkSize),
      [3],
    ]);
    expect(most.groups[0]).toBe(more.groups[0]);
    expect(most.groups[1]!.map((c) => c.length)).toEqual([markdownChunkSize, 8]);
    expect(markdownBlocks(most)).toEqual(parseMarkdownBlocks(paragraphs(0, group + 40)));
  });
});
