// Time from navigation to the first paint of the main window's frame (sidebar, top bar and the
// Today page as it first paints) in headless chromium with the fake engine answering, beside two
// floors served the same way in the same run: a blank page, and a static copy of that same first
// frame (its markup with the same style sheet and fonts, and no script). The difference between
// the frame and its copy is what our script costs. The frame's loads are then watched until the
// main thread has rendered the engine's first replies. Each load gets a fresh browser context, so
// nothing is cached. The copy is also written to dist/frame-copy.html for the shell's benchmark.

import { writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { resolve } from "node:path";
import type { Browser } from "playwright-core";
import { startFakeEngine, testUsers } from "../../web/e2e/fakeEngine/server";
import { closeServer, launchBrowser, listen, serveDist } from "../../web/e2e/harness";

const runs = 20;
const warmup = 2;
const copyFile = resolve(import.meta.dirname, "../../dist/frame-copy.html");

// The same background and one glyph, so that the blank page has a contentful paint to time.
const blankPage =
  '<!doctype html><html lang="zh-CN"><head><meta charset="UTF-8"><title>blank</title></head>' +
  '<body style="margin:0;background:#08090d;color:#e9ecf3"><div>·</div></body></html>';

const topbar = '[data-testid="topbar"]';

/** Milliseconds after navigation start; null where the load has no such moment. */
interface Sample {
  /** The document has arrived. */
  html: number;
  /** The last script fetched before the first paint has arrived. */
  scripts: number | null;
  /** How many scripts were fetched before the first paint. */
  scriptCount: number;
  /** The modules are evaluated (the page's own mark). */
  evaluated: number | null;
  /** The frame is rendered into the document (the page's own mark). */
  rendered: number | null;
  /** The fonts the first paint asked for are loaded. */
  fonts: number;
  /** First contentful paint. */
  fcp: number;
  /** The watched element is in the page and the next animation frame has run. */
  shown: number;
  /** The end of the last task over 50 ms in the load's first two seconds (the frame only). */
  settled: number | null;
  /** Those tasks' time in all (the frame only). */
  longTasks: number | null;
}

/** How long a frame load is watched for the replies it renders after its first paint. */
const settleWindow = 2000;

// Page-side code is passed as text: the bundler's helpers for named functions do not exist there.
const readTimes = `(async () => {
  const shown = await window.__shown;
  let fcp;
  while ((fcp = performance.getEntriesByName("first-contentful-paint")[0]) === undefined) {
    await new Promise((done) => setTimeout(done, 5));
  }
  const fonts = await window.__fonts;
  const nav = performance.getEntriesByType("navigation")[0];
  const scripts = performance
    .getEntriesByType("resource")
    .filter((e) => e.name.endsWith(".js") && e.startTime < fcp.startTime);
  const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
  let settled = null;
  let longTasks = null;
  if (window.__settle) {
    await new Promise((done) => setTimeout(done, Math.max(0, ${settleWindow} - performance.now())));
    const tasks = window.__longTasks.filter((t) => t.startTime < ${settleWindow});
    settled = Math.max(0, ...tasks.map((t) => t.startTime + t.duration));
    longTasks = tasks.reduce((sum, t) => sum + t.duration, 0);
  }
  return {
    html: nav.responseEnd,
    scripts: scripts.length ? Math.max(...scripts.map((e) => e.responseEnd)) : null,
    scriptCount: scripts.length,
    evaluated: mark("frame:script"),
    rendered: mark("frame:rendered"),
    fonts,
    fcp: fcp.startTime,
    shown,
    settled,
    longTasks,
  };
})()`;

// The frame as it stands at its first paint, without its scripts: what a page with no script
// at all would have to fetch, lay out and paint.
const staticCopy = `(() => {
  const doc = document.documentElement.cloneNode(true);
  for (const node of doc.querySelectorAll('script, link[rel="modulepreload"]')) node.remove();
  return "<!doctype html>" + doc.outerHTML;
})()`;

/** Loads the address in a fresh context and times it; optionally hands back its markup. */
async function measure(
  browser: Browser,
  url: string,
  selector: string,
  storage: Record<string, string>,
  keepMarkup = false,
  settle = false,
): Promise<{ sample: Sample; markup: string }> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  try {
    await context.addInitScript(
      `
      for (const [k, v] of Object.entries(${JSON.stringify(storage)})) localStorage.setItem(k, v);
      window.__fonts = document.fonts.ready.then(() => performance.now());
      window.__settle = ${settle};
      window.__longTasks = [];
      new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries())).observe({
        type: "longtask",
        buffered: true,
      });
      window.__shown = new Promise((done) => {
        const observer = new MutationObserver(() => {
          if (!document.querySelector(${JSON.stringify(selector)})) return;
          observer.disconnect();
          // A task queued from the next animation frame runs once that frame is painted. The
          // copy is taken here, as the frame then stands: replies that land later add markup
          // the first paint never had, and would make the copy slower than the frame it copies.
          requestAnimationFrame(() =>
            setTimeout(() => {
              const now = performance.now();
              if (${keepMarkup}) window.__copy = ${staticCopy};
              done(now);
            }),
          );
        });
        observer.observe(document, { childList: true, subtree: true });
      });`,
    );
    const page = await context.newPage();
    await page.goto(url);
    const sample = (await page.evaluate(readTimes)) as Sample;
    const markup = keepMarkup ? ((await page.evaluate("window.__copy")) as string) : "";
    return { sample, markup };
  } finally {
    await context.close();
  }
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
};
const median = (samples: Sample[], pick: (s: Sample) => number | null) => {
  const values = samples.map(pick).filter((v): v is number => v !== null);
  return values.length ? quantile(values, 0.5) : null;
};
const ms = (v: number | null) => (v === null ? "     —" : `${v.toFixed(1).padStart(6)}`);

function line(name: string, samples: Sample[]): string {
  const figure = (pick: (s: Sample) => number) => {
    const values = samples.map(pick);
    return `median ${ms(quantile(values, 0.5))} ms  p90 ${ms(quantile(values, 0.9))} ms`;
  };
  return (
    `  ${name.padEnd(26)} first contentful paint ${figure((s) => s.fcp)}\n` +
    `  ${"".padEnd(26)} in the page + one frame ${figure((s) => s.shown)}`
  );
}

function breakdown(samples: Sample[]): string {
  const at = (pick: (s: Sample) => number | null) => ms(median(samples, pick));
  const count = median(samples, (s) => s.scriptCount) ?? 0;
  return [
    `  where the frame's time goes (medians, ms after navigation start):`,
    `    document arrived             ${at((s) => s.html)}`,
    `    ${String(count).padStart(2)} scripts arrived           ${at((s) => s.scripts)}`,
    `    modules evaluated            ${at((s) => s.evaluated)}`,
    `    frame rendered               ${at((s) => s.rendered)}`,
    `    fonts loaded                 ${at((s) => s.fonts)}`,
    `    first contentful paint       ${at((s) => s.fcp)}`,
    `    last long task ends          ${at((s) => s.settled)}   (its replies rendered; ` +
      `long tasks ${ms(median(samples, (s) => s.longTasks)).trim()} ms in all)`,
  ].join("\n");
}

const engine = await startFakeEngine();
const dist = await serveDist();
const blank = createServer((_, res) => {
  res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(blankPage);
});
const blankUrl = await listen(blank);
const browser = await launchBrowser();
try {
  const signedIn = { "desk.apiBase": engine.url, "desk.token": testUsers[0]!.token };
  const frameUrl = `${dist.url}/#/`;
  const { markup } = await measure(browser, frameUrl, topbar, signedIn, true);
  writeFileSync(copyFile, markup);
  const copyUrl = `${dist.url}/frame-copy.html`;

  const blankSamples: Sample[] = [];
  const copySamples: Sample[] = [];
  const frameSamples: Sample[] = [];
  for (let i = 0; i < warmup + runs; i++) {
    // Alternate, so that a slow moment of the machine weighs on all alike.
    const b = await measure(browser, `${blankUrl}/`, "div", {});
    const c = await measure(browser, copyUrl, topbar, {});
    const f = await measure(browser, frameUrl, topbar, signedIn, false, true);
    if (i < warmup) continue;
    blankSamples.push(b.sample);
    copySamples.push(c.sample);
    frameSamples.push(f.sample);
  }
  console.log(`first paint, headless chromium, fake engine on loopback, ${runs} loads each`);
  console.log(line("blank page", blankSamples));
  console.log(line("static copy of the frame", copySamples));
  console.log(line("frame (#/, signed in)", frameSamples));
  const fcp = (samples: Sample[]) => median(samples, (s) => s.fcp)!;
  console.log(
    `  frame / its static copy: ${(fcp(frameSamples) / fcp(copySamples)).toFixed(2)}× ` +
      `(our script costs ${(fcp(frameSamples) - fcp(copySamples)).toFixed(1)} ms); ` +
      `frame / blank page: ${(fcp(frameSamples) / fcp(blankSamples)).toFixed(2)}×`,
  );
  console.log(breakdown(frameSamples));
  console.log(`  the static copy: fonts loaded ${ms(median(copySamples, (s) => s.fonts))} ms`);
} finally {
  await browser.close();
  await Promise.all([engine.close(), dist.close(), closeServer(blank)]);
}
