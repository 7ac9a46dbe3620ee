// Opens the Trade page in headless chromium against the fake engine while one read answers with
// 5,000 items (signals on the rail, fills and positions on the paper tab), then prints the longest
// task and the main-thread total from the first request until the page is quiet, beside the same
// page with the engine's ordinary replies. Then the same replies once more, arriving on a page
// that opened with ordinary ones (a signal event makes it read again): what those tasks cost is
// the replies' alone, apart from the page's first frame and the chart's first paint.
// BENCH_BEFORE=<built dist/ of another version> measures that build too, each case right after
// this one's, and prints this build's share of its figures.
// BENCH_CLOCK=cpu counts the main thread's CPU time instead (a trace gives each task's): on a busy
// machine a task's duration also counts the time the thread waited for a core. BENCH_RUNS=n
// loads the page n times for each case and build and prints the medians.

import { resolve } from "node:path";
import type { CDPSession, Page } from "playwright-core";
import type { Position, Signal } from "../../web/foundation/records";
import { json, startFakeEngine, type FakeEngine } from "../../web/e2e/fakeEngine/server";
import { launchBrowser, serveDist } from "../../web/e2e/harness";
import { cpuClock, mainThreadMs, traceMainThreadTasks } from "./mainThreadTasks";

const count = 5000;
const quietMs = 1500;
const giveUpMs = 120_000;
const day0 = Math.floor(Date.now() / 1000) - 3600;

function manySignals(n: number): Signal[] {
  return Array.from({ length: n }, (_, i) => ({
    rule_id: `rule-${i % 40}`,
    symbol: ["CN.INE.sc2612", "CN.CZCE.TA601", "CN.SHFE.fu2601", "CN.SHFE.au2612"][i % 4]!,
    direction: i % 2 ? "short" : "long",
    timeframe: "15m",
    fired_at: day0 - i * 5,
    trigger_price: 570 + (i % 30),
    dedup_key: `BENCH:${i}`,
    context: { ema20: 576.1, rsi14: 57.3, atr14: 6.1, vol_ratio: 1.5 },
    role_bars: {},
    tentative: false,
    priority: i % 3 ? "normal" : "high",
    trading_day: "2026-10-15",
  }));
}

function manyPositions(n: number): Position[] {
  return Array.from({ length: n }, (_, i) => ({
    symbol: `OPT${i}`,
    code: `sc2612C${600 + i}`,
    name: "原油购",
    direction: "long",
    qty: 1 + (i % 5),
    avg_price: 12,
    last_price: 12 + (i % 7) - 3,
    unrealized_pnl: ((i % 7) - 3) * 1000,
    unrealized_pct: (i % 7) - 3,
    instrument: "option",
    is_call: i % 2 === 0,
    underlying: "CN.INE.sc2612",
    mark_underlying: 575,
    entry_underlying: 570,
    stop: 560,
    targets: [{ price: 590 + (i % 10), ratio: 0.5, armed: true }],
  }));
}

/** Every position's entry, stop and target at a price of its own: no two lines coincide. */
function distinctLines(n: number): Position[] {
  return manyPositions(n).map((p, i) => ({
    ...p,
    entry_underlying: 500 + i * 0.03,
    stop: 400 + i * 0.05,
    targets: [{ price: 600 + i * 0.05, ratio: 0.5, armed: i % 3 !== 0 }],
  }));
}

function manyFills(n: number) {
  return Array.from({ length: n }, (_, i) => ({
    id: i + 1,
    ts: day0 - i * 60,
    symbol: ["CN.INE.sc2612", "CN.CZCE.TA601"][i % 2],
    instrument: "futures",
    kind: i % 2 ? "exit" : "entry",
    side: i % 2 ? "sell" : "buy",
    qty: 1,
    price: 570 + (i % 20),
    fee: 5,
    realized: i % 2 ? ((i % 9) - 4) * 100 : null,
    rule_id: `rule-${i % 40}`,
    signal_key: `BENCH:${i}`,
  }));
}

interface Case {
  name: string;
  serve(engine: FakeEngine): void | Promise<void>;
  /** Clicks the tab the list lives on, once the page is up. */
  tab?: "paper";
  /** What a user then does on the page, measured on its own. */
  then?: { name: string; run(page: Page): Promise<void> };
}

// Wheel steps in and out over the K-line chart, then a drag across it: each step repaints the
// chart with its lines.
const zoomAndPan = {
  name: "then zoom and pan the chart",
  async run(page: Page) {
    const box = (await page.locator("[data-testid='kline.chart'] canvas").first().boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 3;
    await page.mouse.move(x, y);
    for (const dy of [-240, -240, -240, 240, 240, 240, 240, 240, -240, -240])
      await page.mouse.wheel(0, dy);
    await page.mouse.down();
    for (let k = 1; k <= 20; k++) await page.mouse.move(x - k * 15, y + k * 4);
    await page.mouse.up();
  },
};

const volumeCases: Case[] = [
  {
    name: `${count} signals`,
    serve: (engine) => {
      engine.state.signals = manySignals(count);
      // An engine may answer more than the page asked for.
      engine.on("GET", "/api/signals", () =>
        json({
          total: count,
          offset: 0,
          limit: count,
          has_older: false,
          signals: engine.state.signals,
          first_at: engine.state.signals.at(-1)!.fired_at,
          last_at: engine.state.signals[0]!.fired_at,
          unread: count,
        }),
      );
    },
  },
  {
    name: `${count} fills`,
    tab: "paper",
    serve: async (engine) => {
      const fills = manyFills(count);
      const ordinary = (await (await fetch(`${engine.url}/api/trade`)).json()) as object;
      engine.on("GET", "/api/trade", () => json({ ...ordinary, fills, total_fills: count }));
    },
  },
  {
    name: `${count} positions`,
    tab: "paper",
    serve: (engine) => {
      engine.state.trade.positions = manyPositions(count);
    },
  },
];

/**
 * The page opens with the engine's ordinary replies; then the engine starts answering with the
 * case's and a signal on a symbol off the chart makes the page read the rail and the account again.
 */
const onOpenPage = (c: Case): Case => ({
  name: `ordinary replies, then ${c.name}`,
  tab: c.tab,
  serve: () => {},
  then: {
    name: `${c.name} arrive on the open page`,
    async run() {
      await c.serve(engine);
      engine.pushSignal({ symbol: "CN.SHFE.au2612" });
    },
  },
});

const cases: Case[] = [
  { name: "ordinary replies", serve: () => {} },
  ...volumeCases,
  ...volumeCases.map(onOpenPage),
  {
    name: "chart, ordinary lines",
    serve: () => {},
    then: zoomAndPan,
  },
  {
    name: `chart, ${count * 3} distinct lines`,
    serve: (engine) => {
      engine.state.trade.positions = distinctLines(count);
    },
    then: zoomAndPan,
  },
];

interface Figures {
  longest: number;
  longTasks: number;
  total: number;
  error: string;
}

const beforeDir = process.env.BENCH_BEFORE;
const [engine, dist, before, browser] = await Promise.all([
  startFakeEngine(),
  serveDist(),
  beforeDir ? serveDist(resolve(beforeDir)) : null,
  launchBrowser(),
]);

/** The longest task over 50 ms, the least that the browser reports as long. */
const longest = (f: Figures) => (f.longTasks > 0 ? f.longest.toFixed(0) : "< 50");

const row = (name: string, f: Figures) =>
  `${name.padEnd(40)} ${longest(f).padStart(9)} ms ${String(f.longTasks).padStart(12)} ${(f.total / 1000).toFixed(2).padStart(17)} s   ${f.error || "—"}`;

/** Waits for quiet: no long task for a while, and the page still answers. */
async function settle(page: Page, started: number, errors: string[]): Promise<void> {
  for (;;) {
    await page.waitForTimeout(quietMs / 3);
    const { last, now } = await page.evaluate(() => ({
      last: (window as unknown as { lastLong: number }).lastLong,
      now: performance.now(),
    }));
    if (now - last >= quietMs || Date.now() - started > giveUpMs || errors.length > 0) break;
  }
}

/** The figures since `since` (and the trace, with the CPU clock); the long tasks seen are read. */
async function figuresSince(
  page: Page,
  cdp: CDPSession,
  since: number,
  stopTrace: (() => Promise<number[]>) | null,
  errors: string[],
): Promise<Figures> {
  const total = (await mainThreadMs(cdp)) - since;
  const seen = await page.evaluate(() =>
    (window as unknown as { longTasks: number[] }).longTasks.splice(0),
  );
  const long = stopTrace ? (await stopTrace()).filter((ms) => ms > 50) : seen;
  const longest = long.reduce((a, b) => Math.max(a, b), 0);
  return { longest, longTasks: long.length, total, error: errors[0] ?? "" };
}

async function measure(c: Case, distUrl: string): Promise<Figures[]> {
  await engine.reset();
  await c.serve(engine);
  const context = await browser.newContext({
    viewport: { width: 1440, height: 900 },
    locale: "zh-CN",
  });
  await context.addInitScript(
    ([base]) => {
      if (!sessionStorage.getItem("seeded")) {
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("desk.apiBase", base!);
        localStorage.setItem("desk.token", "test-token-admin");
      }
      const w = window as unknown as { longTasks: number[]; lastLong: number };
      w.longTasks = [];
      w.lastLong = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          w.longTasks.push(e.duration);
          w.lastLong = performance.now();
        }
      }).observe({ type: "longtask", buffered: true });
    },
    [engine.url],
  );
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const errors: string[] = [];
  page.on("pageerror", (e) => {
    errors.push(e.message);
    if (process.env.BENCH_STACKS) console.log(e.stack);
  });
  if (process.env.BENCH_STACKS)
    page.on("console", (m) => m.type() === "error" && console.log(m.text()));
  const started = Date.now();
  const before = await mainThreadMs(cdp);
  const stopTrace = cpuClock ? await traceMainThreadTasks(cdp) : null;
  await page.goto(`${distUrl}/#/trade`);
  await page.getByTestId("trade.tab.live").waitFor({ timeout: giveUpMs });
  if (c.tab)
    await page
      .getByTestId(`trade.tab.${c.tab}`)
      .click({ timeout: giveUpMs })
      .catch((e: Error) => errors.push(e.message.split("\n")[0]!));
  await settle(page, started, errors);
  const all = [await figuresSince(page, cdp, before, stopTrace, errors)];
  if (c.then && errors.length === 0) {
    const since = await mainThreadMs(cdp);
    const stopThen = cpuClock ? await traceMainThreadTasks(cdp) : null;
    await c.then.run(page).catch((e: Error) => errors.push(e.message.split("\n")[0]!));
    await settle(page, Date.now(), errors);
    all.push(await figuresSince(page, cdp, since, stopThen, errors));
  }
  await context.close();
  return all;
}

const runs = Number(process.env.BENCH_RUNS ?? 1);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
/** Each figure's median over runs of one case. */
const medianOf = (all: Figures[]): Figures => ({
  longest: median(all.map((f) => f.longest)),
  longTasks: median(all.map((f) => f.longTasks)),
  total: median(all.map((f) => f.total)),
  error: all.find((f) => f.error)?.error ?? "",
});

const ratio = (now: number, then: number) =>
  now > 0 && then > 0 ? `${(now / then).toFixed(2)}×` : "—";

try {
  console.log(
    "Trade page against                        longest task   long tasks   main-thread total   errors",
  );
  for (const c of cases) {
    if (process.env.BENCH_ONLY && !c.name.includes(process.env.BENCH_ONLY)) continue;
    const nows: Figures[][] = [];
    const thens: Figures[][] = [];
    for (let i = 0; i < runs; i++) {
      nows.push(await measure(c, dist.url));
      if (before) thens.push(await measure(c, before.url));
    }
    // The page load, then what the case does on the page.
    const phase = (all: Figures[][], k: number) => all.flatMap((f) => (f[k] ? [f[k]] : []));
    const names = [c.name, `  ${c.then?.name ?? ""}`];
    nows[0]!.forEach((_, k) => {
      const now = medianOf(phase(nows, k));
      const olds = phase(thens, k);
      if (!before || olds.length === 0) {
        console.log(row(before ? `${names[k]}, now` : names[k]!, now));
        return;
      }
      const then = medianOf(olds);
      console.log(row(`${names[k]}, before`, then));
      console.log(row(`${names[k]}, now`, now));
      console.log(
        `${"".padEnd(40)} ${ratio(now.longest, then.longest).padStart(12)} ${"".padStart(12)} ${ratio(now.total, then.total).padStart(19)}`,
      );
    });
  }
  console.log(
    `(from the page's first request until 1.5 s without a task over 50 ms; ${cpuClock ? "main-thread CPU time" : "task time"}${runs > 1 ? `; medians of ${runs} runs` : ""})`,
  );
} finally {
  await browser.close();
  await Promise.all([engine.close(), dist.close(), before?.close()]);
}
