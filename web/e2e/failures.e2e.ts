// What the page keeps and says when the engine fails in the ways real services do: a read that
// fails after a good one, an answered refusal, a reply without a body, a hung engine, and the
// engine coming back.
import type { Page } from "playwright-core";
import { sampleHealth } from "../foundation/sampleData";
import { json } from "./fakeEngine/server";
import { Frame } from "./framePage";
import { useDesk } from "./harness";
import { longCall, serveTrade } from "./tradeData";

const { engine, openPage } = await useDesk();
let page: Page;

const failRead = (path: string) => engine.on("GET", path, () => json({ error: "boom" }, 500));
const reads = (path: string) =>
  engine.requests.filter((r) => r.method === "GET" && r.path === path).length;

/** Runs the page's 15 s refresh, waits until it has asked for `path` again and drawn the answer. */
async function nextRefresh(path: string): Promise<void> {
  const before = reads(path);
  await page.clock.fastForward(15_000);
  await expect.poll(() => reads(path)).toBeGreaterThan(before);
  await page.waitForTimeout(1_000);
}

const realPosition = longCall({ symbol: "OPT-REAL", code: "sc2612C640" });

describe("a read that fails after a good one", () => {
  it("keeps the account, its positions and its report on the paper tab, marked stale", async () => {
    serveTrade(engine, [realPosition], { equity: 91234.5 });
    page = await openPage("#/trade", { clock: true });
    await page.getByTestId("trade.tab.paper").click();
    const rows = page.getByTestId("paper.row");
    await expect.poll(() => rows.count()).toBe(1);
    await expect.poll(() => page.getByTestId("paper.fill").count()).toBeGreaterThan(0);
    const shown = async () => ({
      positions: await rows.evaluateAll((els) => els.map((e) => e.getAttribute("data-symbol"))),
      overview: await page.getByTestId("paper.overview").textContent(),
      stats: await page.getByTestId("paper.stats").textContent(),
      fills: await page.getByTestId("paper.fill").count(),
    });
    const good = await shown();
    expect(good.overview).toContain("91,234.50");
    const tag = (text: string) => page.getByText(text, { exact: true });
    expect(await tag("实时").count()).toBe(1);

    failRead("/api/workbench/trade");
    failRead("/api/trade");
    await nextRefresh("/api/workbench/trade");
    expect(await shown()).toEqual(good);
    expect(await tag("实时").count()).toBe(0);
    expect(await tag("快照").count()).toBe(1);
    expect(await page.getByTestId("paper.reportStale").textContent()).toMatch(
      /^刷新失败 · 显示的是 \d\d:\d\d 取到的数据$/,
    );
    expect(await shown()).toEqual(good);

    // The live tab draws the same account: its lines and the draw button stay.
    await page.getByTestId("trade.tab.live").click();
    await page.getByRole("button", { name: /画线/ }).waitFor();
  });

  it("keeps the trade log on screen, marked stale", async () => {
    page = await openPage("#/trade", { clock: true });
    await page.getByTestId("trade.tab.log").click();
    const rows = page.getByTestId("log.row");
    await expect.poll(() => rows.count()).toBeGreaterThan(0);
    const good = await rows.allTextContents();

    failRead("/api/workbench/trade-log");
    await nextRefresh("/api/workbench/trade-log");
    expect(await rows.allTextContents()).toEqual(good);
    await page.getByTestId("log.stale").waitFor();
  });

  it("shows the positions window's warning only while its own read fails", async () => {
    serveTrade(engine, [realPosition]);
    engine.on("POST", "/api/workbench/trade/positions/:key/close", () =>
      json({ error: "不在交易时段" }, 409),
    );
    page = await openPage("#/positions-mini", { viewport: { width: 1040, height: 660 } });
    const cards = page.getByTestId("monitor.card");
    await expect.poll(() => cards.count()).toBe(1);

    await cards.first().hover();
    await page.getByRole("button", { name: "平仓 ▾" }).click();
    await page.getByRole("menuitem", { name: /全平/ }).click();
    await expect.poll(() => page.getByTestId("monitor.message").textContent()).toBe("不在交易时段");
    await page.getByRole("button", { name: "刷新" }).click();
    await expect.poll(() => reads("/api/workbench/trade")).toBeGreaterThan(1);
    expect(await page.getByTestId("monitor.down").count()).toBe(0);

    failRead("/api/workbench/trade");
    await page.getByRole("button", { name: "刷新" }).click();
    await page.getByTestId("monitor.down").waitFor();
    expect(await cards.count()).toBe(1);

    serveTrade(engine, [realPosition]);
    await page.getByRole("button", { name: "刷新" }).click();
    await page.getByTestId("monitor.down").waitFor({ state: "detached" });
  });
  it("keeps the Today panels on screen through a failed refresh, marked stale", async () => {
    // The engine's answer must differ from the sample health, or keeping it proves nothing.
    engine.on("GET", "/api/health", () =>
      json({
        ...sampleHealth,
        now_ts: engine.state.now,
        feeds: sampleHealth.feeds.map((feed) => ({ ...feed, name: `实盘${feed.name}` })),
      }),
    );
    page = await openPage("#/", { clock: true });
    await page.getByTestId("today.health.summary").waitFor();
    await expect.poll(() => page.getByTestId("today.links.row").count()).toBeGreaterThan(0);
    // "12 秒前" and a cool-down's "19 分" count on with the clock; the answer held stays the same.
    const text = async (id: string) =>
      (await page.getByTestId(id).textContent())?.replace(/\d+ (秒前|分)/g, "… $1");
    const shown = async () => ({
      health: await text("today.health"),
      links: await text("today.links"),
    });
    const good = await shown();
    expect(good.health).toContain("实盘OKX 合约");
    expect(await page.getByTestId("today.stale").count()).toBe(0);

    failRead("/api/health");
    failRead("/api/workbench/engine");
    await nextRefresh("/api/health");
    expect(await shown()).toEqual(good);
    expect(await page.getByTestId("today.stale").textContent()).toMatch(
      /^刷新失败 · 显示的是 \d\d:\d\d 取到的数据$/,
    );
    // The page shows what the engine answered: the banner must not speak of sample data.
    const banner = new Frame(page).banner.root();
    await banner.waitFor();
    await expect.poll(() => banner.textContent()).not.toContain("本地样本数据");
    expect(await banner.textContent()).toContain("后端未连接");
  });
});

describe("an answered write", () => {
  it("shows a refusal's own words under the close button and raises no banner", async () => {
    serveTrade(engine, [realPosition]);
    engine.on("POST", "/api/workbench/trade/positions/:key/close", () =>
      json({ error: "不在交易时段，拒绝成交" }, 409),
    );
    page = await openPage("#/trade");
    await page.getByTestId("trade.tab.paper").click();
    await page.getByTestId("paper.expand").click();
    await page.getByRole("button", { name: "平仓 ▾" }).click();
    await page.getByRole("menuitem", { name: /平 1\/2/ }).click();
    await expect
      .poll(() => page.getByTestId("paper.closeError").textContent())
      .toBe("不在交易时段，拒绝成交");
    // A later read of anything has had its chance to bring a banner along.
    await page.getByTestId("trade.tab.log").click();
    await page.getByTestId("log.count").waitFor();
    expect(await new Frame(page).banner.root().count()).toBe(0);
  });

  it("counts a delete answered 204 without a body as done", async () => {
    engine.on("DELETE", "/api/admin/users/:uid", () => ({ status: 204 }));
    page = await openPage("#/settings");
    await page.getByTestId("settings.nav.accounts").click();
    const row = page.getByTestId("accounts.row.trader");
    await row.getByText("编辑").click();
    await page.getByTestId("accounts.drawer").getByText("删除这个账号").click();
    const dialog = page.getByRole("dialog", { name: "删除账号" });
    await dialog.getByLabel("输入用户名确认").fill("trader");
    await dialog.getByText("永久删除").click();
    await expect
      .poll(() => page.getByTestId("accounts.message").textContent())
      .toBe("已删除 trader，账本与日志一并清空");
    expect(await dialog.count()).toBe(0);
  });
});

describe("a hung engine", () => {
  it("ends its reads in the banner within their time-out", async () => {
    engine.faults.hang = true;
    page = await openPage("#/", { clock: true });
    const frame = new Frame(page);
    await expect.poll(() => reads("/api/me"), { timeout: 10_000 }).toBe(1);
    // Nothing has failed yet: the reads are only waiting.
    expect(await frame.banner.root().count()).toBe(0);
    await page.clock.fastForward(16_000);
    await frame.banner.root().waitFor();
    expect(await frame.banner.root().textContent()).toContain("请求超时：15 秒没有回复");
    await expect.poll(() => frame.sidebar.user().textContent()).toBe("local");
  });
});

describe("the engine coming back", () => {
  it("takes the banner and the offline user away by itself", async () => {
    engine.faults.down = true;
    page = await openPage("#/", { clock: true });
    const frame = new Frame(page);
    await frame.banner.root().waitFor();
    await expect.poll(() => frame.sidebar.user().textContent()).toBe("local");
    expect(await frame.sidebar.link("ai").count()).toBe(0);
    await frame.login.root().waitFor();
    await frame.login.later().click();

    engine.faults.down = false;
    // The banner asks for the health every minute while anything fails.
    await page.clock.fastForward(61_000);
    await frame.banner.root().waitFor({ state: "detached" });
    await expect.poll(() => frame.sidebar.user().textContent()).toBe("admin");
    await frame.sidebar.link("ai").waitFor();
  });
});
