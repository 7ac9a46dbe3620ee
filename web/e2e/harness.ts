import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { startFakeEngine, type FakeEngine } from "./fakeEngine/server";

const distDir = resolve(import.meta.dirname, "../../dist");

const contentTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

export interface Served {
  url: string;
  close(): Promise<void>;
}

export function listen(server: Server): Promise<string> {
  return new Promise((done) =>
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as AddressInfo;
      done(`http://127.0.0.1:${port}`);
    }),
  );
}

export function closeServer(server: Server): Promise<void> {
  server.closeAllConnections();
  return new Promise((done) => server.close(() => done()));
}

/**
 * Serves the built front end (dist/, or another build in `root`) on a free loopback port, as a
 * plain browser would see it.
 */
export async function serveDist(root = distDir): Promise<Served> {
  const distDir = root;
  if (!existsSync(join(distDir, "index.html"))) throw new Error(`${distDir} is not built`);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
    const file = normalize(join(distDir, path === "/" ? "index.html" : path));
    if (!file.startsWith(distDir) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      "content-type": contentTypes[extname(file)] ?? "application/octet-stream",
    });
    createReadStream(file).pipe(res);
  });
  const url = await listen(server);
  return { url, close: () => closeServer(server) };
}

/** Debian's chromium, kept off the network: this machine reaches nothing outside loopback. */
export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--lang=zh-CN",
    ],
  });
}

export interface OpenOptions {
  /** The token stored beside the engine's address; null opens the page signed out. */
  token?: string | null;
  /** False stores no engine address either, as on a first start. */
  address?: boolean;
  /** More local storage. All of it is stored before the first load only, so that what the page
   * stores itself survives a reload. */
  storage?: Record<string, string>;
  viewport?: { width: number; height: number };
  /**
   * Take over the page's clock, to step through the long waits. "paused" also stops it before
   * the page loads: the page's time then moves only when the test moves it, however long the
   * test's own steps take.
   */
  clock?: boolean | "paused";
  /** Runs on the new page before it loads: listeners, init scripts of its own. */
  prepare?: (page: Page) => unknown;
}

export interface Desk {
  engine: FakeEngine;
  dist: Served;
  browser: Browser;
  /** Opens the built front end at a hash route in a context of its own, closed after the test. */
  openPage(route: string, options?: OpenOptions): Promise<Page>;
}

/**
 * The fake engine, the built front end and chromium for one test file, awaited at its top level.
 * The engine is reset before each test; after it, the contexts it opened are closed and the
 * engine's connections cut, so a request a closed page still had on the wire cannot reach the
 * next test's log.
 */
export async function useDesk(): Promise<Desk> {
  const [engine, dist, browser] = await Promise.all([
    startFakeEngine(),
    serveDist(),
    launchBrowser(),
  ]);
  const contexts = new Set<BrowserContext>();

  beforeEach(() => engine.reset());
  afterEach(async () => {
    await Promise.all([...contexts].map((context) => context.close()));
    contexts.clear();
    engine.disconnect();
  });
  afterAll(async () => {
    await browser.close();
    await Promise.all([engine.close(), dist.close()]);
  });

  async function openPage(route: string, options: OpenOptions = {}): Promise<Page> {
    const { token = "test-token-admin", address = true, storage = {}, clock = false } = options;
    const viewport = options.viewport ?? { width: 1440, height: 900 };
    const context = await browser.newContext({ viewport, locale: "zh-CN" });
    contexts.add(context);
    const seed = {
      ...(address && { "desk.apiBase": engine.url }),
      ...(token !== null && { "desk.token": token }),
      ...storage,
    };
    if (Object.keys(seed).length > 0) {
      await context.addInitScript((entries) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
      }, seed);
    }
    if (clock) await context.clock.install();
    // With no page open yet, this only has the context's pages start paused.
    if (clock === "paused") await context.clock.pauseAt(Date.now());
    const page = await context.newPage();
    await options.prepare?.(page);
    await page.goto(`${dist.url}/${route}`);
    return page;
  }

  return { engine, dist, browser, openPage };
}
