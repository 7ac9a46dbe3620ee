// Mounts the K-line chart (bars, 200 markers, 50 fills, 25 trades, averages, MACD) and a bare
// chart with the same bars in headless chromium, then reloads it with unchanged data and moves the
// pointer across it. Prints milliseconds of main-thread work per step (chromium's task time) and
// how many times series data was set, then what the mount saves without each part of the chart.

import react from "@vitejs/plugin-react";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { CDPSession, Page } from "playwright-core";
import { build } from "vite";
import { closeServer, launchBrowser, listen } from "../../web/e2e/harness";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";

const repo = resolve(import.meta.dirname, "../..");
const runs = 5;

interface Bench {
  prepare(n: number): void;
  mountKline(without?: readonly string[]): Promise<void>;
  mountBare(): Promise<void>;
  reload(): Promise<void>;
  unmount(): Promise<void>;
  setDataCalls(): number;
}
declare const bench: Bench;

async function taskMs(cdp: CDPSession): Promise<number> {
  const { metrics } = (await cdp.send("Performance.getMetrics")) as {
    metrics: { name: string; value: number }[];
  };
  return (metrics.find((m) => m.name === "TaskDuration")?.value ?? 0) * 1000;
}

async function measure(cdp: CDPSession, step: () => Promise<unknown>): Promise<number> {
  const before = await taskMs(cdp);
  await step();
  return (await taskMs(cdp)) - before;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

async function hover(page: Page): Promise<void> {
  for (let x = 20; x <= 1100; x += 10) await page.mouse.move(x, 300);
  await page.evaluate(
    () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
  );
}

const outDir = mkdtempSync(join(tmpdir(), "trade-bench-"));
await build({
  root: join(repo, "web"),
  base: "./",
  configFile: false,
  logLevel: "error",
  plugins: [react()],
  build: {
    outDir,
    emptyOutDir: true,
    rollupOptions: { input: join(repo, "web/trade/bench/chartBench.html") },
  },
});

const server = createServer(async (req, res) => {
  const path = new URL(req.url ?? "/", "http://x").pathname;
  try {
    const body = await readFile(join(outDir, path === "/" ? "trade/bench/chartBench.html" : path));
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
const url = await listen(server);
const browser = await launchBrowser();

try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${url}/`);
  await page.waitForFunction(() => "bench" in window);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");

  console.log("step                                   K-line chart   bare chart   setData calls");
  for (const n of [1500, 5000]) {
    await page.evaluate((count) => bench.prepare(count), n);
    const kline: number[] = [];
    const bare: number[] = [];
    const reload: number[] = [];
    const hoverKline: number[] = [];
    const hoverBare: number[] = [];
    let mountCalls = 0;
    let reloadCalls = 0;
    let hoverCalls = 0;
    for (let i = 0; i < runs; i++) {
      const calls0 = await page.evaluate(() => bench.setDataCalls());
      kline.push(await measure(cdp, () => page.evaluate(() => bench.mountKline())));
      const calls1 = await page.evaluate(() => bench.setDataCalls());
      reload.push(await measure(cdp, () => page.evaluate(() => bench.reload())));
      const calls2 = await page.evaluate(() => bench.setDataCalls());
      hoverKline.push(await measure(cdp, () => hover(page)));
      const calls3 = await page.evaluate(() => bench.setDataCalls());
      mountCalls = calls1 - calls0;
      reloadCalls = calls2 - calls1;
      hoverCalls = calls3 - calls2;
      await page.evaluate(() => bench.unmount());
      bare.push(await measure(cdp, () => page.evaluate(() => bench.mountBare())));
      hoverBare.push(await measure(cdp, () => hover(page)));
      await page.evaluate(() => bench.unmount());
    }
    const row = (name: string, a: number[], b: number[] | null, calls: number | string) =>
      console.log(
        `${name.padEnd(38)} ${median(a).toFixed(1).padStart(9)} ms ${b ? `${median(b).toFixed(1).padStart(9)} ms` : "           —"} ${String(calls).padStart(12)}`,
      );
    row(`mount, ${n} bars + 200 markers + 50 fills`, kline, bare, mountCalls);
    row(`15 s reload, unchanged data`, reload, null, reloadCalls);
    row(`hover across the chart (109 moves)`, hoverKline, hoverBare, hoverCalls);
  }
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
  await closeServer(server);
  rmSync(outDir, { recursive: true, force: true });
}
