// Mounts the K-line chart (bars, 200 markers, 50 fills, 25 trades, averages, MACD) and a bare
// chart with the same bars in headless chromium, then reloads it with unchanged data and moves the
// pointer across it. Prints milliseconds of main-thread work per step (chromium's task time) and
// how many times series data was set, then what the mount saves without each part of the chart.
// BENCH_BEFORE=<a checkout of another version> builds that version's chart page too and measures
// it in the same browser, each step right after this one's, and prints both side by side.
// BENCH_CLOCK=cpu counts the main thread's CPU time instead of its task time: on a busy machine
// task time also counts the time the thread waited for a core. BENCH_RUNS sets the runs per step.

import react from "@vitejs/plugin-react";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { CDPSession, Page } from "playwright-core";
import { build } from "vite";
import { reactOnPreact } from "../../vite.config";
import { closeServer, launchBrowser, listen } from "../../web/e2e/harness";
import { cpuClock, mainThreadMs, traceMainThreadTasks } from "./mainThreadTasks";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";

const repo = resolve(import.meta.dirname, "../..");
const runs = Number(process.env.BENCH_RUNS ?? 5);
const beforeRepo = process.env.BENCH_BEFORE ? resolve(process.env.BENCH_BEFORE) : null;

interface Bench {
  prepare(n: number): void;
  mountKline(without?: readonly string[]): Promise<void>;
  mountBare(): Promise<void>;
  reload(): Promise<void>;
  unmount(): Promise<void>;
  setDataCalls(): number;
}
declare const bench: Bench;

async function measure(cdp: CDPSession, step: () => Promise<unknown>): Promise<number> {
  const before = await mainThreadMs(cdp);
  await step();
  return (await mainThreadMs(cdp)) - before;
}

/** The longest task while the step ran: over 50 ms, else 0; in CPU time with BENCH_CLOCK=cpu. */
async function longestTask(side: Side, step: () => Promise<unknown>): Promise<number> {
  const { page, cdp } = side;
  const stopTrace = cpuClock ? await traceMainThreadTasks(cdp) : null;
  await page.evaluate(() => {
    (window as unknown as { longest: number }).longest = 0;
  });
  await step();
  if (stopTrace) return (await stopTrace()).reduce((a, b) => (b > 50 ? Math.max(a, b) : a), 0);
  return page.evaluate(() => (window as unknown as { longest: number }).longest);
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

async function hover(page: Page): Promise<void> {
  for (let x = 20; x <= 1100; x += 10) await page.mouse.move(x, 300);
  await page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
  );
}

/** Builds the chart page of the source tree at `root`. */
async function buildPage(root: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), "trade-bench-"));
  await build({
    root: join(root, "web"),
    base: "./",
    configFile: false,
    logLevel: "error",
    plugins: [react()],
    // What the program ships: the pages on preact/compat.
    resolve: { alias: reactOnPreact },
    build: {
      outDir,
      emptyOutDir: true,
      rollupOptions: { input: join(root, "web/trade/bench/chartBench.html") },
    },
  });
  return outDir;
}

function servePage(outDir: string) {
  return createServer(async (req, res) => {
    const path = new URL(req.url ?? "/", "http://x").pathname;
    try {
      const body = await readFile(
        join(outDir, path === "/" ? "trade/bench/chartBench.html" : path),
      );
      const type = path.endsWith(".js")
        ? "text/javascript"
        : path.endsWith(".css")
          ? "text/css"
          : "text/html";
      res.writeHead(200, { "content-type": type }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
}

interface Side {
  name: string;
  page: Page;
  cdp: CDPSession;
}

const outDirs = [await buildPage(repo), ...(beforeRepo ? [await buildPage(beforeRepo)] : [])];
const servers = outDirs.map(servePage);
const urls = await Promise.all(servers.map(listen));
const browser = await launchBrowser();

async function openSide(name: string, url: string): Promise<Side> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(() => {
    const w = window as unknown as { longest: number };
    w.longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) w.longest = Math.max(w.longest, e.duration);
    }).observe({ type: "longtask" });
  });
  await page.goto(`${url}/`);
  await page.waitForFunction(() => "bench" in window);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  return { name, page, cdp };
}

interface Figures {
  kline: number[];
  bare: number[];
  klineLongest: number[];
  bareLongest: number[];
  reload: number[];
  hoverKline: number[];
  hoverBare: number[];
  mountCalls: number;
  reloadCalls: number;
  hoverCalls: number;
}

async function run(side: Side, f: Figures): Promise<void> {
  const { page, cdp } = side;
  await page.bringToFront();
  const calls0 = await page.evaluate(() => bench.setDataCalls());
  let mounted = 0;
  f.klineLongest.push(
    await longestTask(side, async () => {
      mounted = await measure(cdp, () => page.evaluate(() => bench.mountKline()));
    }),
  );
  f.kline.push(mounted);
  const calls1 = await page.evaluate(() => bench.setDataCalls());
  f.reload.push(await measure(cdp, () => page.evaluate(() => bench.reload())));
  const calls2 = await page.evaluate(() => bench.setDataCalls());
  f.hoverKline.push(await measure(cdp, () => hover(page)));
  const calls3 = await page.evaluate(() => bench.setDataCalls());
  f.mountCalls = calls1 - calls0;
  f.reloadCalls = calls2 - calls1;
  f.hoverCalls = calls3 - calls2;
  await page.evaluate(() => bench.unmount());
  f.bareLongest.push(
    await longestTask(side, async () => {
      mounted = await measure(cdp, () => page.evaluate(() => bench.mountBare()));
    }),
  );
  f.bare.push(mounted);
  f.hoverBare.push(await measure(cdp, () => hover(page)));
  await page.evaluate(() => bench.unmount());
}

const ms = (xs: number[]) => `${median(xs).toFixed(1).padStart(9)} ms`;
const times = (a: number[], b: number[]) => `${(median(a) / median(b)).toFixed(2).padStart(8)}×`;

try {
  const now = await openSide("", urls[0]!);
  const sides = [now, ...(urls[1] ? [await openSide("before", urls[1])] : [])];
  const tag = (side: Side) => (sides.length > 1 ? `, ${side.name || "now"}` : "");

  console.log(
    `step (${cpuClock ? "main-thread CPU time" : "main-thread task time"})`.padEnd(46) +
      "K-line chart   bare chart   K-line/bare   setData calls",
  );
  for (const n of [1500, 5000]) {
    const figures = new Map<Side, Figures>();
    for (const side of sides) {
      await side.page.evaluate((count) => bench.prepare(count), n);
      figures.set(side, {
        kline: [],
        bare: [],
        klineLongest: [],
        bareLongest: [],
        reload: [],
        hoverKline: [],
        hoverBare: [],
        mountCalls: 0,
        reloadCalls: 0,
        hoverCalls: 0,
      });
    }
    for (let i = 0; i < runs; i++) {
      // The older version first, then this one: both see the machine in the same state.
      for (const side of [...sides].reverse()) await run(side, figures.get(side)!);
    }
    const row = (name: string, cells: string) => console.log(`${name.padEnd(45)}${cells}`);
    for (const side of [...sides].reverse()) {
      const f = figures.get(side)!;
      row(
        `mount, ${n} bars + 200 markers + 50 fills${tag(side)}`,
        `${ms(f.kline)} ${ms(f.bare)} ${times(f.kline, f.bare)} ${String(f.mountCalls).padStart(15)}`,
      );
    }
    for (const side of [...sides].reverse()) {
      const f = figures.get(side)!;
      row(
        `  its longest task${tag(side)}`,
        `${ms(f.klineLongest)} ${ms(f.bareLongest)} ${times(f.klineLongest, f.bareLongest)}`,
      );
    }
    for (const side of [...sides].reverse()) {
      const f = figures.get(side)!;
      row(
        `15 s reload, unchanged data${tag(side)}`,
        `${ms(f.reload)}            —             — ${String(f.reloadCalls).padStart(15)}`,
      );
    }
    for (const side of [...sides].reverse()) {
      const f = figures.get(side)!;
      row(
        `hover across the chart (109 moves)${tag(side)}`,
        `${ms(f.hoverKline)} ${ms(f.hoverBare)} ${times(f.hoverKline, f.hoverBare)} ${String(f.hoverCalls).padStart(15)}`,
      );
    }
  }
  const { page, cdp } = now;
  await page.bringToFront();
  // What each part costs: the mount without it, interleaved with the full mount.
  const parts = [[], ["averages"], ["macd"], ["markers"]] as const;
  const partMs: number[][] = parts.map(() => []);
  for (let i = 0; i < runs; i++) {
    for (const [k, without] of parts.entries()) {
      partMs[k]!.push(await measure(cdp, () => page.evaluate((w) => bench.mountKline(w), without)));
      await page.evaluate(() => bench.unmount());
    }
  }
  const full = median(partMs[0]!);
  const names = [
    "",
    "moving averages (MA5/20/60, VMA20)",
    "MACD pane",
    "200 markers, 50 fills, 25 trades",
  ];
  for (const [k] of parts.entries()) {
    if (k === 0) continue;
    console.log(
      `mount without ${names[k]!}`.padEnd(50) +
        ` ${median(partMs[k]!).toFixed(1).padStart(9)} ms (the part costs ${(full - median(partMs[k]!)).toFixed(1)} of ${full.toFixed(1)} ms)`,
    );
  }
  console.log(`(medians of ${runs} runs; bare chart: candles and volume only, no React)`);
} finally {
  await browser.close();
  await Promise.all(servers.map(closeServer));
  for (const dir of outDirs) rmSync(dir, { recursive: true, force: true });
}
