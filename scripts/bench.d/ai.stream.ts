// A 20,000-character answer streamed as 2-character tokens into the chat page in headless
// chromium: main-thread time per token over the first and the last thousand tokens, then the
// streamed rendering compared with the same answer rendered afresh after a reload.

import { performance } from "node:perf_hooks";
import type { Page } from "playwright-core";
import {
  appendMarkdown,
  emptyMarkdown,
  markdownBlocks,
  parseMarkdownBlocks,
} from "../../web/foundation/chat/markdown";
import { attachChat, frames } from "../../web/e2e/fakeEngine/chat";
import { startFakeEngine, testUsers } from "../../web/e2e/fakeEngine/server";
import { launchBrowser, serveDist } from "../../web/e2e/harness";

const answerLength = 20_000;
const tokenSize = 2;
const batch = 1000;

function buildAnswer(): string {
  const parts: string[] = [];
  for (let i = 1; parts.join("").length < answerLength; i++) {
    parts.push(
      `## 第 ${i} 部分：SC 原油与燃料油\n\n`,
      `截至本交易日收盘，SC 主连报 **${570 + i}.2**，较前一日上涨 \`${(i % 7) / 10}%\`。` +
        "库存连续三周下降，炼厂开工率回升，裂解价差维持高位；但美元走强压制外盘，" +
        "夜盘需要留意 OPEC 会议前后的波动放大。以下是工具取到的数据：\n\n",
      "- 行情报价：quote 工具，数据属于当前交易日\n- 产业价差：spread 工具，取近 20 日\n" +
        "- 信号：signals 工具，只含已触发的规则\n\n",
      "| 品种 | 收盘 | 涨跌 | 备注 |\n|---|---:|---:|---|\n" +
        `| SC | ${570 + i}.2 | +0.8% | 主力 \\| 近月 |\n| FU | 2810 | -0.3% |\n| TA | 4896 | +0.1% | 加工费偏低 |\n\n`,
      "> 结论只基于上面取到的数据；取不到的部分已经说明。\n\n",
      `${i}. 关注库存数据\n${i + 1}) 关注美元指数\n\n---\n\n`,
    );
  }
  return parts.join("").slice(0, answerLength);
}

/** The text the page shows for the last block, to know when a batch has been drawn. */
function blockText(text: string): { count: number; last: string } {
  const blocks = parseMarkdownBlocks(text);
  const b = blocks.at(-1);
  const strip = (s: string) =>
    s.replace(/\*\*[^*]+\*\*|`[^`]+`/g, (m) =>
      m.startsWith("**") ? m.slice(2, -2) : m.slice(1, -1),
    );
  let last = "";
  if (b?.kind === "p" || b?.kind === "quote" || b?.kind === "h") last = strip(b.text);
  else if (b?.kind === "ul" || b?.kind === "ol") last = b.items.map(strip).join("");
  else if (b?.kind === "code") last = b.text;
  else if (b?.kind === "table") {
    last = [...b.head, ...b.rows.flatMap((r) => b.head.map((_, i) => r[i] ?? ""))]
      .map(strip)
      .join("");
  }
  return { count: blocks.length, last };
}

function parseFigures(answer: string, tokens: string[]): { full: number; incremental: number } {
  const tail = tokens.length - batch;
  const prefix = (n: number) => answer.slice(0, n * tokenSize);
  let t = performance.now();
  for (let i = tail; i < tokens.length; i++) parseMarkdownBlocks(prefix(i + 1));
  const full = (performance.now() - t) / batch;
  let cache = appendMarkdown(emptyMarkdown, prefix(tail));
  t = performance.now();
  for (let i = tail; i < tokens.length; i++) cache = appendMarkdown(cache, tokens[i]!);
  if (markdownBlocks(cache).length !== parseMarkdownBlocks(answer).length) {
    throw new Error("the incremental parse lost blocks");
  }
  return { full, incremental: (performance.now() - t) / batch };
}

// Written as page source: the TypeScript runner would wrap a nested function in its helpers.
const visibleSource = `(root) => {
  const walk = (node) => {
    if (!(node instanceof HTMLElement)) return node.textContent ?? "";
    if (node.classList.contains("cursor-blink")) return "";
    const style = [...node.style].sort().map((p) => p + ":" + node.style.getPropertyValue(p));
    return "<" + node.tagName + "." + node.className + " " + style.join(";") + ">" + [...node.childNodes].map(walk).join("") + "</>";
  };
  return walk(root);
}`;

/** What the view shows: elements, their classes and styles in a fixed order, and their text. */
function visible(page: Page, selector: string): Promise<string> {
  return page.evaluate(`(${visibleSource})(document.querySelector(${JSON.stringify(selector)}))`);
}

async function main() {
  const answer = buildAnswer();
  const tokens: string[] = [];
  for (let i = 0; i < answer.length; i += tokenSize) tokens.push(answer.slice(i, i + tokenSize));

  const engine = await startFakeEngine();
  const chat = attachChat(engine);
  const dist = await serveDist();
  const browser = await launchBrowser();
  try {
    chat.reply = (m) => (m.type === "chat" ? [frames.routed("research")] : []);
    const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
    await context.addInitScript(
      ([base, token]) => {
        localStorage.setItem("desk.apiBase", base);
        localStorage.setItem("desk.token", token);
      },
      [engine.url, testUsers[0]!.token] as const,
    );
    const page = await context.newPage();
    await page.goto(`${dist.url}/#/ai`);
    const input = page.getByTestId("chat.input");
    await input.waitFor();
    while (chat.openSockets() === 0 || (await page.getByTestId("chat.notice").count()) > 0) {
      await page.waitForTimeout(50);
    }
    await input.fill("原油后面怎么看？");
    await input.press("Enter");
    const markdown = '[data-testid="chat.assistant"] [data-testid="chat.markdown"]';
    await page.locator(markdown).waitFor({ state: "attached" });

    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const kinds = ["TaskDuration", "ScriptDuration", "LayoutDuration", "RecalcStyleDuration"];
    const sample = async () => {
      const { metrics } = await cdp.send("Performance.getMetrics");
      return kinds.map((k) => metrics.find((m) => m.name === k)?.value ?? 0);
    };

    /** Per batch: milliseconds per token for each of `kinds`. */
    const perToken: number[][] = [];
    for (let from = 0; from < tokens.length; from += batch) {
      const slice = tokens.slice(from, from + batch);
      const want = blockText(answer.slice(0, (from + slice.length) * tokenSize));
      const before = await sample();
      await chat.play(slice.map((text) => ({ frame: { type: "token", text } })));
      await page.waitForFunction(
        ([sel, last]) => {
          const text = document.querySelector(sel)?.textContent ?? "";
          return text.replace(/▍$/, "").endsWith(last);
        },
        [markdown, want.last] as const,
        { polling: 20 },
      );
      const after = await sample();
      perToken.push(after.map((v, k) => ((v - before[k]!) * 1000) / slice.length));
    }

    await page.waitForTimeout(300);
    const streamed = await visible(page, markdown);
    await chat.play([frames.done(answer)]);
    await page.getByTestId("chat.send").waitFor();
    await page.reload();
    await page.locator(markdown).waitFor();
    // A long text is drawn a frame's worth at a time: wait for its last block.
    const whole = blockText(answer).last;
    await page.waitForFunction(
      ([sel, last]) => (document.querySelector(sel)?.textContent ?? "").endsWith(last),
      [markdown, whole] as const,
      { polling: 20 },
    );
    const fresh = await visible(page, markdown);

    const first = perToken[0]![0]!;
    const last = perToken.at(-1)![0]!;
    const split = (t: number[]) =>
      `script ${t[1]!.toFixed(3)}, layout ${t[2]!.toFixed(3)}, style ${t[3]!.toFixed(3)}`;
    const parse = parseFigures(answer, tokens);
    console.log(`answer: ${answer.length} characters, ${tokens.length} tokens of ${tokenSize}`);
    console.log(
      `main-thread time per token, tokens 1-${batch}: ${first.toFixed(3)} ms (${split(perToken[0]!)})`,
    );
    console.log(
      `main-thread time per token, last ${batch} tokens: ${last.toFixed(3)} ms (${split(perToken.at(-1)!)})`,
    );
    console.log(`last / first: ${(last / first).toFixed(2)} (goal: at most 1.5)`);
    console.log(`per thousand: ${perToken.map((v) => v[0]!.toFixed(3)).join(" ")} ms`);
    console.log(
      `parsing alone at the end of the answer (node): whole text ${(parse.full * 1000).toFixed(1)} µs/token, incremental ${(parse.incremental * 1000).toFixed(1)} µs/token`,
    );
    console.log(
      `streamed rendering equals a fresh rendering after reload: ${streamed === fresh ? "yes" : "NO"}`,
    );
    await context.close();
  } finally {
    await browser.close();
    await Promise.all([engine.close(), dist.close()]);
  }
}

await main();
