// Time from navigation to the first paint of the main window's frame (sidebar and top bar) in
// headless chromium with the fake engine answering, beside the first paint of a blank page served
// the same way in the same run. Each load gets a fresh browser context, so nothing is cached.

import { createServer } from "node:http";
import type { Browser } from "playwright-core";
import { startFakeEngine, testUsers } from "../../web/e2e/fakeEngine/server";
import { closeServer, launchBrowser, listen, serveDist } from "../../web/e2e/harness";

const runs = 20;
const warmup = 2;

// The same background and one glyph, so that the blank page has a contentful paint to time.
const blankPage =
  '<!doctype html><html lang="zh-CN"><head><meta charset="UTF-8"><title>blank</title></head>' +
  '<body style="margin:0;background:#08090d;color:#e9ecf3"><div>·</div></body></html>';

interface Sample {
  /** First contentful paint, ms after navigation start. */
  fcp: number;
  /** The watched element is in the page and the next animation frame has run. */
  shown: number;
}

// Page-side code is passed as text: the bundler's helpers for named functions do not exist there.
const readTimes = `(async () => {
  const shown = await window.__shown;
  let fcp;
  while ((fcp = performance.getEntriesByName("first-contentful-paint")[0]) === undefined) {
    await new Promise((done) => setTimeout(done, 5));
  }
  return { fcp: fcp.startTime, shown };
})()`;

/** Loads the address in a fresh context and times it. */
async function measure(
  browser: Browser,
  url: string,
  selector: string,
  storage: Record<string, string>,
): Promise<Sample> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  try {
    await context.addInitScript(
      `
      for (const [k, v] of Object.entries(${JSON.stringify(storage)})) localStorage.setItem(k, v);
      window.__shown = new Promise((done) => {
        const observer = new MutationObserver(() => {
          if (!document.querySelector(${JSON.stringify(selector)})) return;
          observer.disconnect();
          // A task queued from the next animation frame runs once that frame is painted.
          requestAnimationFrame(() => setTimeout(() => done(performance.now())));
        });
        observer.observe(document, { childList: true, subtree: true });
      });`,
    );
    const page = await context.newPage();
    await page.goto(url);
    return (await page.evaluate(readTimes)) as Sample;
  } finally {
    await context.close();
  }
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
};

function line(name: string, samples: Sample[]): string {
  const figure = (pick: (s: Sample) => number) => {
    const values = samples.map(pick);
    return `median ${quantile(values, 0.5).toFixed(1).padStart(6)} ms  p90 ${quantile(values, 0.9)
      .toFixed(1)
      .padStart(6)} ms`;
  };
  return (
    `  ${name.padEnd(26)} first contentful paint ${figure((s) => s.fcp)}\n` +
    `  ${"".padEnd(26)} in the page + one frame ${figure((s) => s.shown)}`
  );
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
  const blankSamples: Sample[] = [];
  const frameSamples: Sample[] = [];
  for (let i = 0; i < warmup + runs; i++) {
    // Alternate, so that a slow moment of the machine weighs on both alike.
    const b = await measure(browser, `${blankUrl}/`, "div", {});
    const f = await measure(browser, `${dist.url}/#/`, '[data-testid="topbar"]', signedIn);
    if (i < warmup) continue;
    blankSamples.push(b);
    frameSamples.push(f);
  }
  console.log(`first paint, headless chromium, fake engine on loopback, ${runs} loads each`);
  console.log(line("blank page", blankSamples));
  console.log(line("frame (#/, signed in)", frameSamples));
  const extra =
    quantile(
      frameSamples.map((s) => s.fcp),
      0.5,
    ) -
    quantile(
      blankSamples.map((s) => s.fcp),
      0.5,
    );
  console.log(`  the frame's first paint costs ${extra.toFixed(1)} ms over a blank page (median)`);
} finally {
  await browser.close();
  await Promise.all([engine.close(), dist.close(), closeServer(blank)]);
}
