import { readFile } from "node:fs/promises";
import type { Locator, Page } from "playwright-core";
import type { Position } from "../foundation/records";
import type { PaperReport } from "../foundation/replies";
import { json } from "./fakeEngine/server";
import { useDesk } from "./harness";
import { scrollToEnd } from "./scrollWalk";
import { longCall, serveTrade, tradeSnapshot } from "./tradeData";

const { engine, openPage } = await useDesk();
let page: Page;

const shots = process.env.E2E_SHOTS;

const optionPosition = (over: Partial<Position> = {}) =>
  longCall({
    strike: 600,
    expiry: "2026-11-20",
    multiplier: 100,
    entry_underlying: 570,
    stop: 560,
    ...over,
  });

const servePositions = (positions: Position[]) =>
  serveTrade(engine, positions, {
    premium_cap_pct: 0.3,
    premium_cap: 24300,
    premium_used: 6000,
    premium_room: 18300,
  });

async function openTab(tab: "paper" | "log"): Promise<void> {
  page = await openPage("#/trade");
  await page.getByTestId(`trade.tab.${tab}`).click();
}

const requestsTo = (method: string, path: string) =>
  engine.requests.filter((r) => r.method === method && r.path === path);

describe("paper account", () => {
  it("sends a partial close with its ratio and a full close with an empty body", async () => {
    servePositions([optionPosition()]);
    const closes: string[] = [];
    engine.on("POST", "/api/workbench/trade/positions/:key/close", ({ body }) => {
      closes.push(body);
      return json({ ok: true });
    });
    await openTab("paper");
    await page.getByTestId("paper.expand").click();
    if (shots) await page.screenshot({ path: `${shots}/paper-tab.png`, fullPage: true });
    const tradeReads = requestsTo("GET", "/api/workbench/trade").length;

    await page.getByRole("button", { name: "平仓 ▾" }).click();
    await page.getByRole("menuitem", { name: /平 1\/2/ }).click();
    await expect.poll(() => closes.length).toBe(1);
    expect(JSON.parse(closes[0]!)).toEqual({ ratio: 0.5 });
    expect(requestsTo("POST", "/api/workbench/trade/positions/OPT1/close")).toHaveLength(1);
    await expect
      .poll(() => requestsTo("GET", "/api/workbench/trade").length)
      .toBeGreaterThan(tradeReads);

    await page.getByRole("button", { name: "平仓 ▾" }).click();
    await page.getByRole("menuitem", { name: /全平/ }).click();
    await expect.poll(() => closes.length).toBe(2);
    expect(closes[1]).toBe("{}");
  });

  it("keeps the account a lock answered with when an earlier read of it answers last", async () => {
    servePositions([optionPosition()]);
    await openTab("paper");
    const lock = page.getByTestId("paper.lock");
    await expect.poll(() => lock.textContent()).toBe("锁");
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    engine.on("GET", "/api/workbench/trade", async () => {
      await held;
      return json(tradeSnapshot([optionPosition()]));
    });
    engine.on("POST", "/api/workbench/trade/positions/:key/lock", () =>
      json({ ok: true, trade: tradeSnapshot([optionPosition({ locked: true })]) }),
    );
    // The window comes back into view: the desk reads the account, and that read is slow.
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await expect.poll(() => requestsTo("GET", "/api/workbench/trade").length).toBe(2);
    await lock.click();
    await expect.poll(() => lock.textContent()).toBe("已锁");

    const answered = page.waitForResponse((r) => r.url().endsWith("/api/workbench/trade"));
    release();
    await (await answered).finished();
    // The page reads and draws the late reply in the tasks after it arrived.
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    expect(await lock.textContent()).toBe("已锁");
  });

  it("shows the engine's refusal under the close button", async () => {
    servePositions([optionPosition()]);
    engine.on("POST", "/api/workbench/trade/positions/:key/close", () =>
      json({ ok: false, error: "不在交易时段，拒绝成交" }),
    );
    await openTab("paper");
    await page.getByTestId("paper.expand").click();
    await page.getByRole("button", { name: "平仓 ▾" }).click();
    await page.getByRole("menuitem", { name: /平 1\/3/ }).click();
    await expect
      .poll(() => page.getByTestId("paper.closeError").textContent())
      .toBe("不在交易时段，拒绝成交");
    expect(await page.getByRole("menu").isVisible()).toBe(true);
  });

  it("says in the browser that the monitor is a separate page", async () => {
    servePositions([optionPosition()]);
    await openTab("paper");
    await page.getByRole("button", { name: "⧉ 监控窗" }).click();
    await expect
      .poll(() => page.getByTestId("paper.monitorMessage").textContent())
      .toBe("浏览器预览没有独立窗口能力，直接打开 #/positions-mini 看");
  });

  it("exports the report's fills as CSV, quoting what needs it", async () => {
    let sent: PaperReport | null = null;
    engine.on("GET", "/api/trade", () => {
      sent = {
        live: true,
        fills: [
          {
            id: 7,
            ts: 1_790_000_000,
            symbol: "sc2612C600",
            instrument: "option",
            kind: "entry",
            side: "buy",
            qty: 2,
            price: 12.5,
            fee: 5,
            realized: null,
            rule_id: 'break,"fast"',
            signal_key: "=1+1",
          },
          {
            id: 8,
            ts: 1_790_003_600,
            symbol: "sc2612C600",
            instrument: "option",
            kind: "target",
            side: "sell",
            qty: 2,
            price: 15,
            fee: 5,
            realized: -380.5,
            rule_id: "line\nbreak",
          },
        ],
        total_fills: 2,
        trades: [],
        stats: null as never,
        by_instrument: [],
        by_rule: [],
        by_symbol: [],
        equity_curve: [],
        equity_daily: [],
        initial_cash: 80000,
      };
      return json(sent);
    });
    await openTab("paper");
    await page.getByTestId("paper.fill").first().waitFor();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "导出 CSV" }).click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^纸上交易明细_\d{4}-\d{2}-\d{2}\.csv$/);
    const text = await readFile((await download.path())!, "utf8");
    expect(sent).not.toBeNull();
    expect(text).toBe(
      "\uFEFFid,ts,symbol,instrument,kind,side,qty,price,fee,realized,rule_id,signal_key\n" +
        `7,1790000000,sc2612C600,option,entry,buy,2,12.5,5,,"break,""fast""",'=1+1\n` +
        `8,1790003600,sc2612C600,option,target,sell,2,15,5,-380.5,"line\nbreak",`,
    );
  });

  it("loads the report with the chosen filters", async () => {
    await openTab("paper");
    await page.getByTestId("paper.equity").waitFor();
    if (shots) await page.screenshot({ path: `${shots}/paper-report.png`, fullPage: true });
    await page.getByRole("tab", { name: "近 7 日" }).click();
    await page.getByRole("tab", { name: "仅平仓" }).click();
    await expect
      .poll(() => {
        const q = new URLSearchParams(requestsTo("GET", "/api/trade").at(-1)?.query);
        return `${q.get("days")}|${q.get("closed_only")}|${q.get("instrument")}`;
      })
      .toBe("7|1|option");
  });
});

describe("an account of thousands", () => {
  const n = 5000;

  it("lists 5,000 positions a window of rows at a time and opens the last one", async () => {
    servePositions(
      Array.from({ length: n }, (_, i) =>
        // Sorted by floating profit, the largest first: OPT0 on top, OPT4999 last.
        optionPosition({ symbol: `OPT${i}`, code: `sc2612C${600 + i}`, unrealized_pnl: n - i }),
      ),
    );
    const errors: string[] = [];
    page = await openPage("#/trade", {
      prepare: (p) => p.on("pageerror", (e) => errors.push(e.message)),
    });
    await page.getByTestId("trade.tab.paper").click();
    const rows = page.getByTestId("paper.row");
    await rows.first().waitFor();
    expect(await page.getByText(`持仓（${n} 笔在仓）`).count()).toBe(1);
    expect(await rows.count()).toBeLessThan(60);
    await expect
      .poll(async () => {
        await scrollToEnd(page.getByTestId("paper.positions"));
        return rows.last().getAttribute("data-symbol");
      })
      .toBe(`OPT${n - 1}`);
    expect(await rows.count()).toBeLessThan(60);
    await rows.last().getByTestId("paper.expand").click();
    await expect.poll(() => rows.last().getByRole("button", { name: "平仓 ▾" }).count()).toBe(1);
    expect(errors).toEqual([]);
  });

  it("keeps what was typed in an opened row scrolled far away and back, and its focus", async () => {
    servePositions(
      Array.from({ length: n }, (_, i) =>
        optionPosition({ symbol: `OPT${i}`, code: `sc2612C${600 + i}`, unrealized_pnl: n - i }),
      ),
    );
    await openTab("paper");
    const rows = page.getByTestId("paper.row");
    const opened = page.locator('[data-testid="paper.row"][data-symbol="OPT1"]');
    await opened.getByTestId("paper.expand").click();
    await opened.getByLabel("止损").fill("565");
    await opened.getByLabel("加仓金额").pressSequentially("500");
    await expect
      .poll(async () => {
        await scrollToEnd(page.getByTestId("paper.positions"));
        return rows.last().getAttribute("data-symbol");
      })
      .toBe(`OPT${n - 1}`);
    // The keys go on to the field typed into before the scroll.
    await page.keyboard.type("00");
    await expect
      .poll(async () => {
        await scrollToEnd(page.getByTestId("paper.positions"), true);
        return rows.first().getAttribute("data-symbol");
      })
      .toBe("OPT0");
    expect(await opened.getByLabel("止损").inputValue()).toBe("565");
    expect(await opened.getByLabel("加仓金额").inputValue()).toBe("50000");
  });

  it("lists 5,000 fills newest first, a window of rows at a time", async () => {
    const fills = Array.from({ length: n }, (_, i) => ({
      id: i + 1,
      ts: 1_790_000_000 - i * 60,
      symbol: "CN.INE.sc2612",
      instrument: "futures",
      kind: i % 2 ? "target" : "entry",
      side: i % 2 ? "sell" : "buy",
      qty: 1,
      price: 570 + (i % 20),
      fee: 5,
      realized: i % 2 ? 100 : null,
      rule_id: `r${i}`,
    }));
    // Listed oldest first: the card sorts them.
    engine.on("GET", "/api/trade", () =>
      json({ live: true, fills: fills.toReversed(), total_fills: n }),
    );
    const errors: string[] = [];
    page = await openPage("#/trade", {
      prepare: (p) => p.on("pageerror", (e) => errors.push(e.message)),
    });
    await page.getByTestId("trade.tab.paper").click();
    const rows = page.getByTestId("paper.fill");
    await rows.first().waitFor();
    const source = (row: Locator) => row.locator("td").last().textContent();
    expect(await source(rows.first())).toBe("r0 · 开仓");
    expect(await rows.count()).toBeLessThan(60);
    await expect
      .poll(async () => {
        await scrollToEnd(rows.first());
        return source(rows.last());
      })
      .toBe(`r${n - 1} · 止盈`);
    expect(await rows.count()).toBeLessThan(60);
    expect(errors).toEqual([]);
  });
});

describe("trade action log", () => {
  it("lists the rows, filters by result and opens a row in the drawer", async () => {
    await openTab("log");
    await page.getByTestId("log.row").first().waitFor();
    expect(await page.getByTestId("log.row").count()).toBeGreaterThan(1);
    if (shots) await page.screenshot({ path: `${shots}/log-tab.png` });

    await page.getByRole("tab", { name: "被拒", exact: true }).click();
    await expect
      .poll(() =>
        new URLSearchParams(requestsTo("GET", "/api/workbench/trade-log").at(-1)?.query).get(
          "result",
        ),
      )
      .toBe("reject");
    await expect.poll(() => page.getByTestId("log.row").count()).toBe(1);

    await page.getByTestId("log.row").first().click();
    const drawer = page.getByTestId("log.drawer");
    await drawer.waitFor();
    expect(await drawer.textContent()).toContain("之间同样的记录共 3 条（已合并显示）");
    if (shots) await page.screenshot({ path: `${shots}/log-drawer.png` });
    await page.keyboard.press("Escape");
    await drawer.waitFor({ state: "detached" });
  });

  it("lists 5,000 rows a window at a time and opens the last one", async () => {
    const n = 5000;
    const rows = Array.from({ length: n }, (_, i) => ({
      id: `l${i}`,
      ts: 1_790_000_000 - i * 30,
      first_ts: 1_790_000_000 - i * 30,
      count: 1,
      result: "reject",
      result_label: "拒绝",
      tone: "amber",
      kind_label: "开仓",
      symbol: `S${i}`,
      code: "",
      source: "r",
      reason: "premium_cap",
      reason_label: "权利金上限",
      detail: "",
      metrics: {},
    }));
    engine.on("GET", "/api/workbench/trade-log", () =>
      json({ ok: true, since: 0, rows, total: n, stats: null, detail: "" }),
    );
    const errors: string[] = [];
    page = await openPage("#/trade", {
      prepare: (p) => p.on("pageerror", (e) => errors.push(e.message)),
    });
    await page.getByTestId("trade.tab.log").click();
    const shown = page.getByTestId("log.row");
    await shown.first().waitFor();
    expect(await shown.count()).toBeLessThan(60);
    await expect
      .poll(async () => {
        await scrollToEnd(shown.first());
        return shown.last().locator("td").nth(3).textContent();
      })
      .toBe(`S${n - 1}`);
    expect(await shown.count()).toBeLessThan(60);
    await shown.last().click();
    await page.getByTestId("log.drawer").waitFor();
    expect(errors).toEqual([]);
  });

  it("shows the engine's explanation when it cannot serve the log", async () => {
    engine.on("GET", "/api/workbench/trade-log", () =>
      json({ ok: false, since: 0, rows: [], total: 0, stats: null, detail: "" }),
    );
    await openTab("log");
    await page.getByText("当前模式读不到动作日志（未接实时引擎）").waitFor();
  });
});
