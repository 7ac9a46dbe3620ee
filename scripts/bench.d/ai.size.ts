// Streamed answers of growing size in headless chromium: the wall time from the first token
// sent to the last one drawn, and the longest main-thread task while they arrive. With a cost
// per token that does not grow with the answer, 200 KB takes 8 times the 25 KB time. Set
// AI_BENCH_BASE to another build of the front end to measure it beside this one (up to 200 KB,
// or AI_BENCH_BASE_KB). BENCH_CLOCK=cpu adds the longest task in main-thread CPU time (a trace
// gives each task's): on a busy machine a task's duration also counts the time its thread waited
// for a core.

import type { Browser } from "playwright-core";
import { attachChat, frames, type FakeChat } from "../../web/e2e/fakeEngine/chat";
import { startFakeEngine, testUsers, type FakeEngine } from "../../web/e2e/fakeEngine/server";
import { launchBrowser, serveDist } from "../../web/e2e/harness";
import { cpuClock, traceMainThreadTasks } from "./mainThreadTasks";

const tokenSize = 32;
const kb = 1024;
const sizes = [25, 50, 100, 200, 1024].map((n) => n * kb);
/**
 * The other build stops here unless AI_BENCH_BASE_KB says otherwise: a quadratic one would take
 * minutes beyond it.
 */
const baseLimit = Number(process.env.AI_BENCH_BASE_KB ?? 200) * kb;

function buildAnswer(length: number): string {
  const parts: string[] = [];
  let total = 0;
  for (let i = 1; total < length; i++) {
    const part =
      `## 第 ${i} 部分：SC 原油与燃料油\n\n` +
      `截至本交易日收盘，SC 主连报 **${570 + (i % 90)}.2**，较前一日上涨 \`${(i % 7) / 10}%\`。` +
      "库存连续三周下降，炼厂开工率回升，裂解价差维持高位；但美元走强压制外盘。\n\n" +
      "- 行情报价：quote 工具\n- 产业价差：spread 工具，取近 20 日\n\n" +
      `| 品种 | 收盘 | 涨跌 |\n|---|---:|---:|\n| SC | ${570 + (i % 90)}.2 | +0.8% |\n| FU | 2810 | -0.3% |\n\n` +
      "```text\nquote SC --days 20\n\nspread SC-FU\n```\n\n" +
      `1. 关注库存数据\n   - 周三公布\n2. 关注美元指数\n\n> 结论只基于取到的数据。\n\n`;
    parts.push(part);
    total += part.length;
  }
  // A last paragraph of its own tells when everything has been drawn.
  const end = `\n\n${endMark}${length}`;
  return parts.join("").slice(0, length - end.length) + end;
}

const endMark = "全文完";

/** The fields of a long-animation-frame entry that this bench reads. */
interface LongFrame {
  startTime: number;
  duration: number;
  renderStart: number;
  styleAndLayoutStart: number;
}

interface FrameSplit {
  ms: number;
  tasks: number;
  callbacks: number;
  layout: number;
}

interface Tasks {
  longest: number;
  frame: FrameSplit | null;
}

interface Run {
  seconds: number;
  /** The longest task in CPU time, with BENCH_CLOCK=cpu. */
  longestCpuMs: number | null;
  longestTaskMs: number;
  /** The longest frame while the answer streamed. */
  frame: FrameSplit | null;
  /** The longest task while the page opened, before the question. */
  openingMs: number;
}

async function streamOnce(
  browser: Browser,
  engine: FakeEngine,
  chat: FakeChat,
  base: string,
  answer: string,
): Promise<Run> {
  chat.reset();
  chat.reply = (m) => (m.type === "chat" ? [frames.routed("research")] : []);
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  try {
    await context.addInitScript(
      ([address, token]) => {
        localStorage.setItem("desk.apiBase", address);
        localStorage.setItem("desk.token", token);
        const tasks: Tasks = { longest: 0, frame: null };
        (window as unknown as { tasks: Tasks }).tasks = tasks;
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) tasks.longest = Math.max(tasks.longest, e.duration);
        }).observe({ type: "longtask" });
        // The longest frame, split where the browser's own timings split it: tasks and their
        // scripts, then the frame's callbacks (the page's rendering), then style, layout and
        // paint.
        new PerformanceObserver((list) => {
          for (const e of list.getEntries() as PerformanceEntry[] & LongFrame[]) {
            if (tasks.frame && tasks.frame.ms >= e.duration) continue;
            const end = e.startTime + e.duration;
            const render = e.renderStart || end;
            const layout = e.styleAndLayoutStart || end;
            tasks.frame = {
              ms: e.duration,
              tasks: render - e.startTime,
              callbacks: layout - render,
              layout: end - layout,
            };
          }
        }).observe({ type: "long-animation-frame" });
      },
      [engine.url, testUsers[0]!.token] as const,
    );
    const page = await context.newPage();
    await page.goto(`${base}/#/ai`);
    const input = page.getByTestId("chat.input");
    await input.waitFor();
    while (chat.openSockets() === 0 || (await page.getByTestId("chat.notice").count()) > 0) {
      await page.waitForTimeout(50);
    }
    await input.fill("原油后面怎么看？");
    await input.press("Enter");
    const markdown = '[data-testid="chat.assistant"] [data-testid="chat.markdown"]';
    await page.locator(markdown).waitFor({ state: "attached" });
    // The probe below runs in the page's own world, where the test driver's helper script is
    // compiled the first time it is needed: a long task of the probe's own, so it is done here.
    await page.waitForFunction(() => true);
    const openingMs = await page.evaluate(() => {
      const tasks = (window as unknown as { tasks: Tasks }).tasks;
      const ms = tasks.longest;
      tasks.longest = 0;
      tasks.frame = null;
      return ms;
    });
    const steps = [];
    for (let i = 0; i < answer.length; i += tokenSize) {
      steps.push({ frame: { type: "token", text: answer.slice(i, i + tokenSize) } });
    }
    const last = answer.slice(answer.lastIndexOf(endMark));
    const cpu = cpuClock ? await traceMainThreadTasks(await context.newCDPSession(page)) : null;
    const started = performance.now();
    await chat.play(steps);
    // Drawn: the closing mark, a paragraph of its own, is the last block. Only that block is
    // read: reading the whole answer every poll would be a long task of the probe's own.
    await page.waitForFunction(
      ([sel, tail]) => {
        const block = document.querySelector(sel)?.lastElementChild;
        return (block?.textContent ?? "").replace(/[\s▍]/g, "") === tail;
      },
      [markdown, last] as const,
      { polling: 100, timeout: 600_000 },
    );
    const seconds = (performance.now() - started) / 1000;
    const longestCpuMs = cpu ? (await cpu()).reduce((a, b) => Math.max(a, b), 0) : null;
    const { longest, frame } = await page.evaluate(
      () => (window as unknown as { tasks: Tasks }).tasks,
    );
    return { seconds, longestCpuMs, longestTaskMs: longest, frame, openingMs };
  } finally {
    await context.close();
  }
}

async function main() {
  const engine = await startFakeEngine();
  const chat = attachChat(engine);
  const dist = await serveDist();
  const other = process.env.AI_BENCH_BASE ? await serveDist(process.env.AI_BENCH_BASE) : null;
  const browser = await launchBrowser();
  try {
    console.log(`streamed answers in tokens of ${tokenSize} characters`);
    const rows: { size: number; now: Run; base: Run | null }[] = [];
    for (const size of sizes) {
      const answer = buildAnswer(size);
      const now = await streamOnce(browser, engine, chat, dist.url, answer);
      const base =
        other && size <= baseLimit
          ? await streamOnce(browser, engine, chat, other.url, answer)
          : null;
      rows.push({ size, now, base });
      const figure = (r: Run) =>
        `${r.seconds.toFixed(2)} s, longest task ${r.longestTaskMs.toFixed(0)} ms` +
        (r.longestCpuMs === null ? "" : ` (CPU time ${r.longestCpuMs.toFixed(0)} ms)`) +
        (r.frame
          ? ` (longest frame ${r.frame.ms.toFixed(0)}: tasks ${r.frame.tasks.toFixed(0)}, ` +
            `callbacks ${r.frame.callbacks.toFixed(0)}, style/layout/paint ${r.frame.layout.toFixed(0)})`
          : "") +
        `; opening the page ${r.openingMs.toFixed(0)} ms`;
      console.log(
        `${(size / kb).toFixed(0).padStart(5)} KB: ${figure(now)}` +
          (base ? `  | other build: ${figure(base)}` : ""),
      );
    }
    const first = rows[0]!;
    const at200 = rows.find((r) => r.size === 200 * kb)!;
    console.log(
      `200 KB / 25 KB: ${(at200.now.seconds / first.now.seconds).toFixed(1)} (goal: at most 8)` +
        (at200.base && first.base
          ? `; other build ${(at200.base.seconds / first.base.seconds).toFixed(1)}`
          : ""),
    );
    const mb = rows.at(-1)!;
    console.log(
      `longest task at 1 MB: ${mb.now.longestTaskMs.toFixed(0)} ms` +
        (mb.now.longestCpuMs === null ? "" : `, ${mb.now.longestCpuMs.toFixed(0)} ms CPU time`) +
        " (goal: at most 100)",
    );
  } finally {
    await browser.close();
    await Promise.all([engine.close(), dist.close(), other?.close()]);
  }
}

await main();
