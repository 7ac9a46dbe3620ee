import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import type { Bar, Position, Signal } from "../foundation/records";
import type { SignalMarker } from "../foundation/replies";
import { fakeSymbols } from "./fakeEngine/marketData";
import { json } from "./fakeEngine/server";
import { useDesk } from "./harness";
import { scrollToEnd, walkRows } from "./scrollWalk";
import { longCall, serveTrade } from "./tradeData";

const { engine, openPage } = await useDesk();
let page: Page;

const shown = "CN.INE.sc2612";
const tfSeconds: Record<string, number> = {
  "1m": 60,
  "5m": 300,
  "15m": 900,
  "1h": 3600,
  "1d": 86400,
  "1w": 604800,
};
const lastClose = 1_790_000_040;

/** A gently waving series between 540 and 600, ending at the same close for every timeframe. */
function testBars(count: number, timeframe: string): Bar[] {
  const step = tfSeconds[timeframe] ?? 60;
  return Array.from({ length: count }, (_, i) => {
    const mid = 570 + 25 * Math.sin(i / 15);
    return {
      close_ts: lastClose - (count - 1 - i) * step,
      open: mid - 1,
      high: mid + 3,
      low: mid - 3,
      close: mid + 1,
      volume: 100 + i,
      trading_day: "2026-10-15",
    };
  });
}

function serveBars(count: number, extra: Record<string, unknown> = {}) {
  engine.on("GET", "/api/bars", ({ query }) => {
    const tf = query.get("timeframe") ?? "1m";
    return json({
      symbol: query.get("symbol"),
      timeframe: tf,
      total: count,
      bars: testBars(count, tf),
      ma: [],
      vma: [],
      ref_ma: [],
      macd: null,
      ...extra,
    });
  });
}

/** Markers on the last `n` bars of whatever timeframe is asked for. */
function serveMarkers(n: number, extra: Record<string, unknown> = {}) {
  engine.on("GET", "/api/markers", ({ query }) => {
    const tf = query.get("timeframe") ?? "1m";
    const markers: SignalMarker[] = testBars(n, tf).map((b, i) => ({
      bucket_ts: b.close_ts,
      trigger_price: b.close,
      direction: i % 2 ? "short" : "long",
      dedup_key: `m${i}`,
    }));
    return json({
      symbol: shown,
      timeframe: tf,
      signals: n,
      markers,
      fills: [],
      trades: [],
      dropped: [],
      ...extra,
    });
  });
}

const optionPosition = (over: Partial<Position> = {}) =>
  longCall({ qty: 3, underlying: shown, entry_underlying: null, stop: null, ...over });

async function openTrade(options: { clock?: boolean } = {}): Promise<void> {
  page = await openPage(`#/trade?sym=${shown}`, options);
  await page.getByTestId("kline.status").waitFor();
}

// Preflight requests are logged too; only the requests the page meant count.
const requestsTo = (path: string) =>
  engine.requests.filter((r) => r.path === path && r.method !== "OPTIONS");
const queryOf = (path: string) => requestsTo(path).map((r) => new URLSearchParams(r.query));
const status = () => page.getByTestId("kline.status").textContent();
const chartBox = async () => (await page.getByTestId("kline.chart").boundingBox())!;
const cursorOf = () =>
  page.getByTestId("kline.chart").evaluate((el) => (el as HTMLElement).style.cursor);

/** Walks the pointer down the chart until the cursor shows a draggable line under it. */
async function findLineY(fromY = 10, toY = 520): Promise<number | null> {
  const box = await chartBox();
  const x = box.x + box.width / 2;
  for (let y = fromY; y < toY; y += 2) {
    await page.mouse.move(x, box.y + y);
    if ((await cursorOf()) === "ns-resize") return y;
  }
  return null;
}

describe("K-line chart", () => {
  it.each([
    [
      "5m",
      {
        timeframe: "5m",
        limit: "1500",
        ma: "5,20,60",
        vma: "20",
        ref_ma: "1h:wma20,1d:wma20",
        macd: "12,26,9",
      },
      false,
    ],
    [
      "1h",
      { timeframe: "1h", limit: "1500", ma: "5,20,60", vma: "20", ref_ma: null, macd: "12,26,9" },
      false,
    ],
    [
      "分时",
      { timeframe: "1m", limit: "1500", ma: null, vma: "20", ref_ma: null, macd: null },
      true,
    ],
  ])("asks for the %s view's bars and markers", async (tab, want, intraday) => {
    await openTrade();
    engine.requests.length = 0;
    await page.getByRole("tab", { name: tab, exact: true }).first().click();
    // Either request may wait for a connection while the other is answered.
    await expect
      .poll(() => Math.min(requestsTo("/api/markers").length, requestsTo("/api/bars").length))
      .toBeGreaterThan(0);
    const bars = queryOf("/api/bars").at(-1)!;
    expect(bars.get("symbol")).toBe(shown);
    for (const [key, value] of Object.entries(want)) expect(bars.get(key)).toBe(value);
    expect(queryOf("/api/markers").at(-1)!.get("timeframe")).toBe(want.timeframe);
    expect(requestsTo("/api/intraday").length > 0).toBe(intraday);
  });

  it.each([
    ["19 bars", 19, 19, {}, "仅 19 根，不足 20 根暂不画标注"],
    ["more stored than loaded", 300, 5000, {}, "库里共 5000 根"],
    [
      "markers the timeframe cannot place",
      300,
      300,
      { dropped: [{}, {}, {}] },
      "⚠ 3 条落不到本周期序列",
    ],
  ])("states %s in the status line", async (_name, count, total, markerExtra, text) => {
    serveBars(count, { total });
    serveMarkers(5, markerExtra);
    await openTrade();
    await expect.poll(status).toContain(text);
    if (count < 20) expect(await status()).toMatch(/^仅 19 根/);
    if (total > count) expect(await status()).toMatch(/^库里共 5000 根/);
  });

  it("keeps the newest view when the reply for an earlier one arrives last", async () => {
    serveBars(300);
    serveMarkers(5);
    await openTrade();
    await expect.poll(status).toContain("标注 图上 5");
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    engine.on("GET", "/api/bars", async ({ query }) => {
      const tf = query.get("timeframe") ?? "1m";
      // The 1h reply is held until the 15m one has been drawn, and it differs in every part.
      if (tf === "1h") await held;
      const count = tf === "1h" ? 40 : 300;
      return json({
        symbol: shown,
        timeframe: tf,
        total: tf === "1h" ? 9999 : count,
        bars: testBars(count, tf),
        ma: [],
        vma: [],
        ref_ma: [],
        macd: null,
      });
    });
    await page.getByRole("tab", { name: "1h", exact: true }).first().click();
    await expect.poll(() => queryOf("/api/bars").at(-1)?.get("timeframe")).toBe("1h");
    await page.getByRole("tab", { name: "15m", exact: true }).first().click();
    await expect.poll(() => queryOf("/api/bars").at(-1)?.get("timeframe")).toBe("15m");
    await expect.poll(() => page.getByTestId("kline.loading").count()).toBe(0);
    const drawn = await status();
    release();
    await expect.poll(() => requestsTo("/api/markers").length).toBeGreaterThan(2);
    await page.waitForTimeout(1000);
    expect(await status()).toBe(drawn);
    expect(await status()).not.toContain("9999");
    expect(await page.getByTestId("kline.empty").count()).toBe(0);
  });

  it("lays the empty-chart text and the read-only note over the chart", async () => {
    serveBars(0);
    engine.on("GET", "/api/meta", () =>
      json({ live: false, now_ts: lastClose, symbols: fakeSymbols, timeframes: ["1m", "5m"] }),
    );
    await openTrade();
    const texts = [
      page.getByText("这个标的在当前周期没有 K 线"),
      page.getByText(/^后端当前是独立只读模式/),
    ];
    for (const text of texts) {
      await text.waitFor();
      const onTop = await text.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return !!hit && el.contains(hit);
      });
      expect(onTop).toBe(true);
    }
  });

  it.each([
    ["without a reason, once", { ok: false }, "数据不可信· 已停止计算均线与 MACD"],
    [
      "with the engine's reason",
      { ok: false, reason: "缺 3 段" },
      "数据不可信缺 3 段· 已停止计算均线与 MACD",
    ],
  ])("heads the quality strip %s", async (_name, quality, text) => {
    serveBars(300, { quality });
    await openTrade();
    await expect.poll(() => page.getByTestId("live.quality").textContent()).toBe(text);
  });

  it("keeps the user's view across a 15 s reload and resets it for another timeframe", async () => {
    serveBars(600);
    serveMarkers(10);
    await openTrade({ clock: true });
    await expect.poll(status).toContain("标注 图上 10 · 已加载 10");
    // Drag the chart to older bars: the ten newest markers leave the view.
    const box = await chartBox();
    await page.mouse.move(box.x + 300, box.y + 250);
    await page.mouse.down();
    await page.mouse.move(box.x + 800, box.y + 250, { steps: 10 });
    await page.mouse.up();
    await page.clock.runFor(500);
    await expect.poll(status).toContain("标注 图上 0 · 已加载 10");

    const before = requestsTo("/api/bars").length;
    await page.clock.runFor(15_000);
    await expect.poll(() => requestsTo("/api/bars").length).toBeGreaterThan(before);
    await page.clock.runFor(500);
    expect(await status()).toContain("标注 图上 0 · 已加载 10");

    await page.getByRole("tab", { name: "5m", exact: true }).first().click();
    await page.clock.runFor(500);
    await expect.poll(status).toContain("标注 图上 10 · 已加载 10");
  });

  it.each([
    ["bars", "/api/bars"],
    ["markers", "/api/markers"],
  ])("keeps the drawn chart when a 15 s reload of its %s fails", async (_name, failing) => {
    serveBars(300);
    serveMarkers(10);
    await openTrade({ clock: true });
    await expect.poll(status).toContain("标注 图上 10 · 已加载 10");
    const close = await page.getByTestId("live.close").textContent();
    expect(close).not.toBe("—");

    engine.on("GET", failing, () => json({ detail: "upstream timeout" }, 503));
    const before = requestsTo(failing).length;
    await page.clock.runFor(15_000);
    await expect.poll(() => requestsTo(failing).length).toBeGreaterThan(before);
    await page.clock.runFor(500);
    expect(await status()).toContain("标注 图上 10 · 已加载 10");
    expect(await page.getByTestId("live.close").textContent()).toBe(close);
    expect(await page.getByTestId("kline.empty").count()).toBe(0);
  });

  it("never says the library lacks bars the engine failed to send, and draws them once it does", async () => {
    serveMarkers(10);
    engine.on("GET", "/api/bars", () => json({ detail: "upstream timeout" }, 503));
    await openTrade({ clock: true });
    await expect.poll(() => requestsTo("/api/bars").length).toBeGreaterThan(0);
    const answered = page.waitForResponse((r) => new URL(r.url()).pathname === "/api/bars");
    await page.clock.runFor(15_000);
    await (await answered).finished();
    await page.clock.runFor(500);
    expect(await page.getByTestId("kline.empty").count()).toBe(0);
    expect(await page.getByTestId("live.close").textContent()).toBe("—");

    serveBars(300);
    await page.clock.runFor(15_000);
    await expect.poll(status).toContain("标注 图上 10 · 已加载 10");
    expect(await page.getByTestId("kline.loading").count()).toBe(0);
  });

  it("states no bar count of the previous timeframe while a failed one waits for its bars", async () => {
    serveBars(300, { total: 5000 });
    serveMarkers(10);
    await openTrade();
    await expect.poll(status).toContain("库里共 5000 根");
    engine.on("GET", "/api/bars", () => json({ detail: "upstream timeout" }, 503));
    const answered = page.waitForResponse((r) => new URL(r.url()).pathname === "/api/bars");
    await page.getByRole("tab", { name: "5m", exact: true }).first().click();
    await (await answered).finished();
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    expect(await page.getByTestId("kline.loading").count()).toBe(1);
    expect(await status()).not.toContain("5000");
  });

  it("reloads the shown symbol's chart on its signal event without the spinner", async () => {
    await openTrade();
    await expect.poll(() => engine.eventStreams()).toBe(1);
    await expect.poll(() => page.getByTestId("kline.loading").count()).toBe(0);
    let served = 0;
    engine.on("GET", "/api/bars", async ({ query }) => {
      served++;
      await new Promise((r) => setTimeout(r, 600));
      return json({
        symbol: shown,
        timeframe: query.get("timeframe"),
        total: 300,
        bars: testBars(300, "1m"),
        ma: [],
        vma: [],
        ref_ma: [],
        macd: null,
      });
    });
    const tradeBefore = requestsTo("/api/workbench/trade").length;
    engine.pushSignal({ symbol: shown });
    engine.pushSignal({ symbol: shown });
    engine.pushSignal({ symbol: "CN.CZCE.TA601" });
    await expect.poll(() => served).toBe(1);
    expect(await page.getByTestId("kline.loading").count()).toBe(0);
    // A burst is one round of reloads.
    await page.waitForTimeout(800);
    expect(served).toBe(1);
    expect(requestsTo("/api/workbench/trade").length - tradeBefore).toBe(1);
  });

  it("reloads only the snapshot and rail for another symbol's event", async () => {
    await openTrade();
    await expect.poll(() => engine.eventStreams()).toBe(1);
    const bars = requestsTo("/api/bars").length;
    const signals = requestsTo("/api/signals").length;
    engine.pushSignal({ symbol: "CN.CZCE.TA601" });
    await expect.poll(() => requestsTo("/api/signals").length).toBe(signals + 1);
    await page.waitForTimeout(400);
    expect(requestsTo("/api/bars").length).toBe(bars);
  });
});

describe("live tab and watch grid", () => {
  it("shows the live tab", async () => {
    serveTrade(engine, [optionPosition({ entry_underlying: 575, stop: 552 })]);
    await openTrade();
    await page.waitForTimeout(800);
    await page.screenshot({ path: join(tmpdir(), "trade-live.png") });
    expect(await page.getByTestId("live.hint").textContent()).toContain("线可以直接拖");
  });

  it("fills the grid with cards and empty slots, and warns about an unwatched pin", async () => {
    await openTrade();
    await page.getByTestId("live.gridButton").click();
    await expect.poll(() => page.getByTestId("grid.card").count()).toBe(4);
    expect(await page.getByTestId("grid.empty").count()).toBe(5);
    expect(await page.getByTestId("grid.subtitle").textContent()).toContain(
      "预警组 4/9 格 · 周期 5m",
    );
    await page.waitForTimeout(800);
    await page.screenshot({ path: join(tmpdir(), "trade-grid.png") });

    await page
      .locator(`[data-testid="grid.card"][data-symbol="CN.CZCE.TA601"] [data-testid="grid.pin"]`)
      .click();
    await expect
      .poll(() => page.getByTestId("grid.message").textContent())
      .toBe("已钉住 TA601，但它没有被任何规则盯：重启盯盘进程后才会采集");
    expect(requestsTo("/api/watchlist/pin").at(-1)!.body).toBe('{"symbol":"CN.CZCE.TA601"}');
    // The watchlist reload that follows the pin must not wipe the warning.
    await page.waitForTimeout(500);
    expect(await page.getByTestId("grid.message").count()).toBe(1);

    await page
      .locator(
        `[data-testid="grid.card"][data-symbol="CN.SHFE.fu2601"] button[title="点开在主图查看"]`,
      )
      .click();
    await expect.poll(() => page.getByTestId("grid").count()).toBe(0);
    await expect.poll(() => queryOf("/api/bars").at(-1)?.get("symbol")).toBe("CN.SHFE.fu2601");
  });

  it("keeps each pin button inside its card at the smallest window", async () => {
    page = await openPage(`#/trade?sym=${shown}`, { viewport: { width: 1100, height: 700 } });
    await page.getByTestId("live.gridButton").click();
    await expect.poll(() => page.getByTestId("grid.card").count()).toBe(4);
    await expect.poll(() => page.getByTestId("grid.change").count()).toBe(4);
    await page.screenshot({ path: join(tmpdir(), "trade-grid-1100.png") });
    for (const card of await page.getByTestId("grid.card").all()) {
      const box = (await card.boundingBox())!;
      const pin = (await card.getByTestId("grid.pin").boundingBox())!;
      expect(pin.x).toBeGreaterThanOrEqual(box.x);
      expect(pin.x + pin.width).toBeLessThanOrEqual(box.x + box.width);
      expect(pin.width).toBeGreaterThan(12);
      // The change keeps its whole text, inside the card.
      const change = (await card.getByTestId("grid.change").boundingBox())!;
      expect(change.x + change.width).toBeLessThanOrEqual(pin.x);
    }
  });

  it.each([
    ["once draw mode has ended", true],
    ["pressed right after the first", false],
  ])("leaves draw mode with Escape and opens the grid with the next one, %s", async (_, wait) => {
    serveTrade(engine, [optionPosition({ entry_underlying: 575 })]);
    await openTrade();
    await page.getByTestId("live.draw").click();
    await expect
      .poll(() => page.getByTestId("live.draw").textContent())
      .toBe("✚ 拖住不放（Esc 取消）");
    await page.keyboard.press("Escape");
    if (wait) {
      await expect.poll(() => page.getByTestId("live.draw").textContent()).toBe("✚ 画线");
      expect(await page.getByTestId("grid").count()).toBe(0);
    }
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByTestId("grid").count()).toBe(1);
  });
});

describe("signal rail", () => {
  /** Pages of `total` signals; `whole` answers every one of them to any page asked for. */
  function serveSignalPages(total: number, whole = false) {
    const all: Signal[] = Array.from({ length: total }, (_, i) => ({
      rule_id: "r1",
      symbol: shown,
      direction: "long",
      timeframe: "5m",
      fired_at: lastClose - i * 60,
      trigger_price: 570,
      dedup_key: `s${i}`,
      context: {},
      priority: "normal",
      trading_day: "2026-10-15",
      read: i > 0,
    }));
    engine.on("GET", "/api/signals", ({ query }) => {
      const offset = Number(query.get("offset") ?? 0);
      const limit = Number(query.get("limit"));
      // Each older page repeats the newest signal of the page before it.
      const start = Math.max(0, offset - (offset > 0 ? 1 : 0));
      return json({
        total,
        offset,
        limit,
        has_older: !whole && offset + limit < total,
        signals: whole ? all : all.slice(start, offset + limit),
        first_at: null,
        last_at: null,
        unread: 1,
      });
    });
  }

  /** The signal list holding one signal, for any page asked. */
  function oneSignal(query: URLSearchParams, over: Partial<Signal>, unread: number) {
    const signal: Signal = {
      rule_id: "r",
      symbol: shown,
      direction: "long",
      timeframe: "5m",
      fired_at: lastClose,
      trigger_price: 1,
      dedup_key: "",
      context: {},
      priority: "normal",
      trading_day: "2026-10-15",
      ...over,
    };
    return json({
      total: 1,
      offset: 0,
      limit: Number(query.get("limit")),
      has_older: false,
      signals: [signal],
      first_at: null,
      last_at: null,
      unread,
    });
  }

  const railWalk = () =>
    walkRows(page.getByTestId("rail.list"), '[data-testid="rail.card"]', "data-dedup");
  const railEnd = async () => {
    await scrollToEnd(page.getByTestId("rail.list"));
    return page.getByTestId("rail.card").last().getAttribute("data-dedup");
  };
  const keys = (from: number, to: number) =>
    Array.from({ length: to - from }, (_, i) => `s${from + i}`);

  it("pages older signals without showing one twice", async () => {
    serveSignalPages(500);
    await openTrade();
    await page.getByTestId("rail.card").first().waitFor();
    // The rail renders the cards near its window only: its end shows how far the list goes.
    await expect.poll(railEnd).toBe("s199");
    await page.getByTestId("rail.older").click();
    await expect.poll(railEnd).toBe("s399");
    await page.getByTestId("rail.older").click();
    await expect.poll(railEnd).toBe("s499");
    // Scrolled through, every card shows once.
    const walk = await railWalk();
    expect(walk.keys).toEqual(keys(0, 500));
    expect(walk.doubled).toEqual([]);
    const offsets = queryOf("/api/signals").map((q) => q.get("offset"));
    expect(offsets.filter(Boolean)).toEqual(["200", "400"]);
    expect(await page.getByText("已经到最早了").count()).toBe(1);
  });

  it("holds 5,000 signals of an engine that answered more than asked, a window of cards at a time", async () => {
    serveSignalPages(5000, true);
    const errors: string[] = [];
    page = await openPage(`#/trade?sym=${shown}`, {
      prepare: (p) => p.on("pageerror", (e) => errors.push(e.message)),
    });
    await page.getByTestId("rail.card").first().waitFor();
    expect(await page.getByTestId("rail.total").textContent()).toBe("5000 条");
    const cards = page.getByTestId("rail.card");
    expect(await cards.count()).toBeLessThan(40);
    await expect.poll(railEnd).toBe("s4999");
    expect(await cards.count()).toBeLessThan(40);
    // A card far down is still opened from the address, scrolled to and selected.
    await page.evaluate(() => (location.hash = "#/trade?focus=s4321"));
    await expect
      .poll(() =>
        page.locator('[data-dedup="s4321"]').evaluate((card) => {
          const list = card.closest('[data-testid="rail.list"]')!.getBoundingClientRect();
          const box = card.getBoundingClientRect();
          return box.top >= list.top && box.bottom <= list.bottom;
        }),
      )
      .toBe(true);
    expect(errors).toEqual([]);
  });

  it("marks an opened signal read at once and tells the engine", async () => {
    serveSignalPages(3);
    engine.on("POST", "/api/workbench/signals/read", async () => {
      await new Promise((r) => setTimeout(r, 1500));
      return json({ ok: true });
    });
    await openTrade();
    await expect.poll(() => page.getByTestId("rail.read").textContent()).toContain("1 条未读");
    await page.locator('[data-testid="rail.card"][data-dedup="s0"]').click();
    await expect.poll(() => page.getByTestId("rail.read").textContent()).toContain("全部已读");
    await expect.poll(() => requestsTo("/api/workbench/signals/read").length).toBe(1);
    expect(JSON.parse(requestsTo("/api/workbench/signals/read")[0]!.body)).toEqual({
      keys: ["s0"],
    });
    // A read card sends nothing.
    await page.locator('[data-testid="rail.card"][data-dedup="s1"]').click();
    await page.waitForTimeout(300);
    expect(requestsTo("/api/workbench/signals/read").length).toBe(1);
  });

  it.each([
    ["older page", "older"],
    ["reload on a signal event", "event"],
  ])("keeps the engine's signals when the %s fails", async (_name, how) => {
    serveSignalPages(500);
    await openTrade();
    await expect.poll(railEnd).toBe("s199");
    await expect.poll(() => engine.eventStreams()).toBe(1);
    engine.on("GET", "/api/signals", () => json({ detail: "busy" }, 503));
    const answered = page.waitForResponse((r) => new URL(r.url()).pathname === "/api/signals");
    if (how === "older") await page.getByTestId("rail.older").click();
    else engine.pushSignal({ symbol: "CN.CZCE.TA601" });
    await (await answered).finished();
    // The page reads and draws the failed reply in the tasks after it arrived.
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    const walk = await railWalk();
    expect(walk.keys).toEqual(keys(0, 200));
  });

  it("never lets a slow reply under old filters replace the newer list", async () => {
    await openTrade();
    let calls = 0;
    engine.on("GET", "/api/signals", async ({ query }) => {
      const n = ++calls;
      if (n === 1) await new Promise((r) => setTimeout(r, 1500));
      return oneSignal(query, { dedup_key: `reply${n}` }, 0);
    });
    const period = page.getByTestId("rail").getByRole("button", { name: "今天" });
    await period.click();
    await page.getByText("近 3 天", { exact: true }).click();
    await page.getByTestId("rail").getByRole("button", { name: "近 3 天" }).click();
    await page.getByText("近 7 天", { exact: true }).click();
    await expect.poll(() => page.locator('[data-dedup="reply2"]').count()).toBe(1);
    await page.waitForTimeout(1800);
    expect(await page.locator('[data-dedup="reply1"]').count()).toBe(0);
    expect(await page.locator('[data-dedup="reply2"]').count()).toBe(1);
  });

  it("finds a focus key with quotes by comparing attributes", async () => {
    const key = `x"] , [data-dedup='y`;
    engine.on("GET", "/api/signals", ({ query }) =>
      oneSignal(query, { symbol: "CN.CZCE.TA601", direction: "short", dedup_key: key }, 1),
    );
    const errors: string[] = [];
    page = await openPage(`#/trade?focus=${encodeURIComponent(key)}&panel=x`, {
      prepare: (p) => p.on("pageerror", (e) => errors.push(e.message)),
    });
    await expect.poll(() => page.evaluate(() => location.hash)).toBe("#/trade?panel=x");
    await expect.poll(() => queryOf("/api/bars").at(-1)?.get("symbol")).toBe("CN.CZCE.TA601");
    expect(errors).toEqual([]);
  });
});

describe("position lines", () => {
  it("dragging a target line sends every target, and a refusal springs the line back", async () => {
    serveBars(300);
    serveMarkers(10);
    serveTrade(engine, [optionPosition()]);
    let answer: unknown = { ok: true };
    engine.on("PUT", "/api/workbench/trade/positions/:key/lines", () => json(answer));
    await openTrade();
    const y = await findLineY();
    expect(y).not.toBeNull();
    const box = await chartBox();
    const x = box.x + box.width / 2;

    answer = { ok: false, error: "止盈线越界" };
    await page.mouse.move(x, box.y + y!);
    await page.mouse.down();
    // Sideways as well: a press that reached the chart would pan it and the markers would leave.
    await page.mouse.move(x + 400, box.y + y! - 40, { steps: 8 });
    await page.mouse.up();
    await page.waitForTimeout(300);
    expect(await status()).toContain("标注 图上 10");
    await expect.poll(() => requestsTo("/api/workbench/trade/positions/OPT1/lines").length).toBe(1);
    const body = JSON.parse(requestsTo("/api/workbench/trade/positions/OPT1/lines")[0]!.body) as {
      targets: { price: number; ratio: number }[];
    };
    expect(body.targets).toHaveLength(1);
    expect(body.targets[0]!.ratio).toBe(0.5);
    expect(body.targets[0]!.price).toBeGreaterThan(590);
    await expect
      .poll(() => page.getByTestId("live.lineError").textContent())
      .toBe("设线失败：止盈线越界");
    // The reloaded snapshot puts the line back where it was.
    await expect.poll(() => findLineY(y! - 6, y! + 6)).not.toBeNull();
  });

  it("among thousands of lines, the one under the pointer is the one dragged", async () => {
    serveBars(300);
    const n = 1500;
    serveTrade(
      engine,
      Array.from({ length: n }, (_, i) =>
        optionPosition({
          symbol: `OPT${i}`,
          targets: [{ price: 585 + i * 0.01, ratio: 0.5, armed: true }],
        }),
      ),
    );
    engine.on("PUT", "/api/workbench/trade/positions/:key/lines", () => json({ ok: true }));
    await openTrade();
    const y = await findLineY();
    expect(y).not.toBeNull();
    const box = await chartBox();
    const x = box.x + box.width / 2;
    await page.mouse.move(x, box.y + y!);
    await page.mouse.down();
    await page.mouse.move(x, box.y + y! - 40, { steps: 4 });
    await page.mouse.up();
    const sent = () =>
      engine.requests.filter((r) => r.method === "PUT" && r.path.endsWith("/lines"));
    await expect.poll(() => sent().length).toBe(1);
    const { path, body } = sent()[0]!;
    const i = Number(/OPT(\d+)/.exec(path)![1]);
    const moved = (JSON.parse(body) as { targets: { price: number }[] }).targets[0]!.price;
    expect(moved).toBeGreaterThan(585 + i * 0.01);
  });

  it("a press and release on a target line opens its menu", async () => {
    serveBars(300);
    serveTrade(engine, [optionPosition()]);
    await openTrade();
    const y = (await findLineY())!;
    const box = await chartBox();
    await page.mouse.move(box.x + 200, box.y + y);
    await page.mouse.down();
    await page.mouse.up();
    await expect.poll(() => page.getByTestId("kline.lineMenu").textContent()).toContain("止盈 590");
    expect(requestsTo("/api/workbench/trade/positions/OPT1/lines")).toHaveLength(0);
  });

  it.each([
    ["below the entry of a call is a stop", 480, "stop"],
    ["above it is a target", 60, "targets"],
  ])("a line drawn %s", async (_name, y, key) => {
    serveBars(300);
    serveTrade(engine, [optionPosition({ entry_underlying: 570, targets: [] })]);
    engine.on("PUT", "/api/workbench/trade/positions/:key/lines", () => json({ ok: true }));
    await openTrade();
    await page.getByTestId("live.draw").click();
    const box = await chartBox();
    await page.mouse.move(box.x + 300, box.y + y);
    await page.mouse.down();
    await page.mouse.up();
    await expect.poll(() => requestsTo("/api/workbench/trade/positions/OPT1/lines").length).toBe(1);
    const body = JSON.parse(
      requestsTo("/api/workbench/trade/positions/OPT1/lines")[0]!.body,
    ) as Record<string, unknown>;
    expect(Object.keys(body)).toEqual([key]);
    await expect.poll(() => page.getByTestId("live.draw").textContent()).toBe("✚ 画线");
  });
});
