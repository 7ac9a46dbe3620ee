import type { Page } from "playwright-core";
import type { Position } from "../foundation/records";
import { json } from "./fakeEngine/server";
import { useDesk } from "./harness";
import { longCall, serveTrade } from "./tradeData";

const { engine, openPage } = await useDesk();
let page: Page;

const shots = process.env.E2E_SHOTS;

function option(code: string, over: Partial<Position> = {}): Position {
  return longCall({
    symbol: `OPT-${code}`,
    code,
    name: code,
    underlying: "CN.INE.sc2612",
    entry_underlying: 570,
    stop: 560,
    ...over,
  });
}

const servePositions = (positions: Position[]) =>
  serveTrade(engine, positions, {
    equity: 81234.5,
    unrealized_pnl: -321.5,
    realized_pnl_today: 88,
  });

async function openMonitor(storage: Record<string, string> = {}): Promise<void> {
  page = await openPage("#/positions-mini", { storage, viewport: { width: 1040, height: 660 } });
  await page.getByTestId("monitor").waitFor();
}

const requestsTo = (method: string, path: string) =>
  engine.requests.filter((r) => r.method === method && r.path === path);
const cards = () => page.getByTestId("monitor.card");
const downBox = () => page.getByTestId("monitor.down");

describe("positions monitor page", () => {
  it("shows no sample positions while the engine is down, and fills in when it is back", async () => {
    engine.faults.down = true;
    await openMonitor();
    await downBox().waitFor();
    await page.getByText("没有在仓").waitFor();
    expect(await cards().count()).toBe(0);
    expect(await page.getByTestId("monitor.count").textContent()).toBe("0 笔在仓");
    if (shots) await page.screenshot({ path: `${shots}/monitor-down.png` });

    engine.faults.down = false;
    servePositions([option("sc2612C600")]);
    await page.getByRole("button", { name: "刷新" }).click();
    await expect.poll(() => cards().count()).toBe(1);
    await downBox().waitFor({ state: "detached" });
  });

  it.each([
    { name: "fails", reply: { error: "boom" }, status: 500 },
    { name: "says nothing of the positions", reply: { live: true, cash: 5 }, status: 200 },
  ])("keeps the last engine snapshot with its warning when a refresh $name", async (refresh) => {
    servePositions([option("sc2612C600"), option("sc2612P560", { is_call: false })]);
    await openMonitor();
    await expect.poll(() => cards().count()).toBe(2);
    engine.on("GET", "/api/workbench/trade", () => json(refresh.reply, refresh.status));
    await page.getByRole("button", { name: "刷新" }).click();
    await downBox().waitFor();
    expect(await cards().count()).toBe(2);
    expect(await page.getByTestId("monitor.count").textContent()).toBe("2 笔在仓");
    if (shots) await page.screenshot({ path: `${shots}/monitor-stale.png` });
  });

  it("asks once for the bars of an underlying two options share", async () => {
    servePositions([
      option("sc2612C600"),
      option("sc2612C620"),
      option("au2612C600", { underlying: "CN.SHFE.au2612" }),
    ]);
    await openMonitor({ "zq.mini.view": '{"tf":"5m","zoom":100}' });
    await expect.poll(() => requestsTo("GET", "/api/bars").length).toBe(2);
    const asked = requestsTo("GET", "/api/bars").map((r) => new URLSearchParams(r.query));
    expect(asked.map((q) => q.get("symbol")).sort()).toEqual(["CN.INE.sc2612", "CN.SHFE.au2612"]);
    expect(asked.map((q) => `${q.get("timeframe")}:${q.get("limit")}`)).toEqual([
      "5m:240",
      "5m:240",
    ]);
    expect(await page.getByTestId("monitor.zoom").textContent()).toBe("120 根");
    await expect.poll(() => page.getByTestId("monitor.progress").count()).toBe(3);
    if (shots) await page.screenshot({ path: `${shots}/monitor-cards.png` });
  });

  it("closes half a position from its card and shows a refusal in the window", async () => {
    servePositions([option("sc2612C600")]);
    const bodies: string[] = [];
    engine.on("POST", "/api/workbench/trade/positions/:key/close", ({ body }) => {
      bodies.push(body);
      return json({ ok: false, error: "不在交易时段" });
    });
    await openMonitor();
    await cards().first().hover();
    await page.getByRole("button", { name: "平仓 ▾" }).click();
    await page.getByRole("menuitem", { name: /平 1\/2/ }).click();
    await expect.poll(() => bodies.length).toBe(1);
    expect(JSON.parse(bodies[0]!)).toEqual({ ratio: 0.5 });
    expect(requestsTo("POST", "/api/workbench/trade/positions/sc2612C600/close")).toHaveLength(1);
    await expect.poll(() => page.getByTestId("monitor.message").textContent()).toBe("不在交易时段");
    expect(await page.getByRole("menu").textContent()).toContain("不在交易时段");
  });

  it("stores zoom and timeframe changes at once", async () => {
    servePositions([option("sc2612C600")]);
    await openMonitor();
    await page.keyboard.press("=");
    await page.getByRole("button", { name: "15m" }).click();
    const stored = await page.evaluate(() => localStorage.getItem("zq.mini.view"));
    expect(JSON.parse(stored!)).toEqual({ tf: "15m", zoom: 80 });
    await page.getByRole("button", { name: "⌖ 置顶" }).click();
    expect(await page.evaluate(() => localStorage.getItem("zq.mini.onTop"))).toBe("0");
  });
});
