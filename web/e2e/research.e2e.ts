import type { Page } from "playwright-core";
import { engineRoutes } from "./fakeEngine/routes";
import { json, type FakeRequest } from "./fakeEngine/server";
import { useDesk, type OpenOptions } from "./harness";

const { engine, openPage } = await useDesk();
let page: Page;

async function openResearch(options?: OpenOptions): Promise<void> {
  page = await openPage("#/research", options);
  await page.getByTestId("research.page").waitFor();
}

// Preflight requests are logged too; only the requests the page meant count.
const requestsTo = (path: string, method = "GET") =>
  engine.requests.filter((r) => r.path === path && r.method === method);
const queryOf = (path: string) => requestsTo(path).map((r) => new URLSearchParams(r.query));
const hashQuery = async () => {
  const hash = await page.evaluate(() => location.hash);
  return {
    path: hash.slice(1).split("?")[0],
    query: new URLSearchParams(hash.split("?")[1] ?? ""),
  };
};

async function openMarketTab(label: string): Promise<void> {
  await page.getByRole("tab", { name: "市场结构" }).click();
  await page.getByTestId("market").getByRole("tab", { name: label }).click();
}

describe("research questions", () => {
  it("hands a quick question to the AI page with Ctrl+Enter", async () => {
    await openResearch();
    const box = page.getByTestId("research.question");
    await box.fill("  SC 原油夜盘放量 & 突破？ ");
    await box.press("Control+Enter");
    await expect.poll(async () => (await hashQuery()).path).toBe("/ai");
    const { query } = await hashQuery();
    expect([query.get("q"), query.get("auto"), query.get("research")]).toEqual([
      "SC 原油夜盘放量 & 突破？",
      "1",
      "quick",
    ]);
  });

  it("looks companies up once after typing, compares them and hands the table over", async () => {
    await openResearch({ clock: true });
    await page.getByTestId("research.mode.report").click();
    // The page's clock stands still while the keys arrive, however slowly a loaded runner
    // types them, and then runs past the pause the lookup waits for.
    await page.clock.pauseAt(Date.now() + 1000);
    await page.getByTestId("research.question").pressSequentially("茅台，五粮液 不存在公司");
    await page.clock.runFor(400);
    await page.clock.resume();
    await expect.poll(() => page.getByTestId("research.chip").count()).toBe(3);
    expect(requestsTo("/api/workbench/financials/resolve")).toHaveLength(1);
    await expect
      .poll(() => page.getByTestId("research.hint").textContent())
      .toContain("「不存在公司」认不出");

    await page.getByRole("button", { name: "对比财报" }).click();
    await page.getByTestId("research.financials").waitFor();
    const asked = queryOf("/api/workbench/financials").at(-1)!;
    expect(asked.get("codes")).toBe("茅台,五粮液,不存在公司");
    expect(asked.get("periods")).toBe("8");

    await page.getByRole("button", { name: "就这份财报问 AI →" }).click();
    await expect.poll(async () => (await hashQuery()).path).toBe("/ai");
    const { query } = await hashQuery();
    expect(query.get("q")).toMatch(/^帮我解读这份财报对比：/);
    expect([query.get("scope"), query.get("research")]).toEqual(["cross", "deep"]);
  });

  it("shows the newest query's comparison when an older one answers after it", async () => {
    engine.faults.routeDelays["GET /api/workbench/financials"] = (r) =>
      new URLSearchParams(r.query).get("codes") === "茅台" ? 1500 : 0;
    await openResearch();
    await page.getByTestId("research.mode.report").click();
    const box = page.getByTestId("research.question");
    const submit = page.getByTestId("research.submit");
    await box.fill("茅台");
    await submit.click();
    await box.fill("五粮液");
    await submit.click();
    await expect.poll(() => requestsTo("/api/workbench/financials").length).toBe(2);
    const table = page.getByTestId("research.financials");
    await expect.poll(() => table.textContent()).toContain("五粮液");
    // The older query is still on the wire: the button says so until it is back.
    expect(await submit.textContent()).toBe("取数中…");
    await expect.poll(() => submit.textContent(), { timeout: 5000 }).toBe("对比财报");
    expect(await table.textContent()).toContain("五粮液");
    expect(await table.textContent()).not.toContain("贵州茅台");
  });

  it("shows the offline note of the comparison when the engine is down", async () => {
    await openResearch();
    await page.getByTestId("research.mode.report").click();
    await page.getByTestId("research.question").fill("贵州茅台");
    engine.faults.serverError = true;
    await page.getByRole("button", { name: "对比财报" }).click();
    await expect
      .poll(() => page.getByTestId("research.financials.empty").textContent())
      .toContain("拿不到财报接口");
  });
});

describe("market structure", () => {
  it("loads every board when the page opens, before the tab is shown", async () => {
    await openResearch();
    for (const path of [
      "/api/workbench/macro",
      "/api/workbench/sectors",
      "/api/workbench/spreads",
      "/api/workbench/ashare/sectors",
    ]) {
      await expect.poll(() => requestsTo(path).length, { message: path }).toBe(1);
    }
    await expect.poll(() => page.getByTestId("research.position").count()).toBeGreaterThan(0);
  });

  it("shows the first asset's history, with ranges and wheel zoom", async () => {
    await openResearch();
    await openMarketTab("大类资产");
    await expect.poll(() => queryOf("/api/workbench/macro/bars").length).toBe(1);
    const rows = page.getByTestId("market.assetRow");
    await expect.poll(() => rows.count()).toBeGreaterThan(1);
    await expect.poll(() => page.getByRole("button", { name: "全部" }).count()).toBe(1);
    const quarter = page.getByRole("button", { name: "3 月" });
    await quarter.click();
    expect(await quarter.getAttribute("aria-pressed")).toBe("true");

    const chart = page.getByTestId("market.asset").getByTestId("kline.svg");
    const box = (await chart.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.getByTestId("kline.priceBox").waitFor();
    await page.mouse.wheel(0, -100);
    await expect.poll(() => quarter.getAttribute("aria-pressed")).toBe("false");

    await rows.nth(1).click();
    await expect.poll(() => queryOf("/api/workbench/macro/bars").length).toBe(2);
    expect(queryOf("/api/workbench/macro/bars")[1]!.get("key")).not.toBe(
      queryOf("/api/workbench/macro/bars")[0]!.get("key"),
    );
  });

  it("sorts the cross-asset matrix and picks an asset from it", async () => {
    await openResearch();
    await openMarketTab("大类资产");
    await page.getByRole("button", { name: "跨类强弱" }).click();
    await page.getByTestId("market.matrix").waitFor();
    await expect
      .poll(() =>
        page.getByTestId("market.matrix").locator("th", { hasText: "年初至今" }).textContent(),
      )
      .toContain("↓");
    await page.getByTestId("market.matrix").locator("th", { hasText: "年初至今" }).click();
    expect(
      await page.getByTestId("market.matrix").locator("th", { hasText: "年初至今" }).textContent(),
    ).toContain("↑");
    const last = page.getByTestId("market.matrixRow").last();
    const name = (await last.locator("td").first().textContent())!;
    await last.click();
    await expect.poll(() => page.getByTestId("market.assetName").textContent()).toBe(name);
    await page.getByTestId("market.asset").getByTestId("kline.svg").waitFor();
  });

  it("ranks commodity sectors from the engine's board", async () => {
    engine.on("GET", "/api/workbench/sectors", () =>
      json({
        sectors: [
          { id: "a", name: "农产品", chg20: -2, members: [], agg: [], dates: [] },
          { id: "b", name: "黑色", chg20: 5, oi_chg5: 1.5, members: [], agg: [], dates: [] },
        ],
      }),
    );
    await openResearch();
    await openMarketTab("板块动量");
    await page.getByRole("button", { name: "板块排名" }).click();
    const rank = page.getByTestId("market.sectorRank");
    await expect.poll(() => rank.locator(":scope > div").first().textContent()).toContain("黑色");
    expect(await page.getByTestId("market.sectorRow").first().textContent()).toContain("农产品");
  });
});

describe("a failed reload after a good read", () => {
  const failRead = (path: string) => engine.on("GET", path, () => json({ error: "boom" }, 500));

  it("keeps the boards on screen through a failed refresh, marked stale", async () => {
    await openResearch();
    await openMarketTab("大类资产");
    const rows = page.getByTestId("market.assetRow");
    await expect.poll(() => rows.count()).toBeGreaterThan(1);
    const good = await rows.allTextContents();
    const name = await page.getByTestId("market.assetName").textContent();
    expect(await page.getByTestId("market.stale").count()).toBe(0);

    for (const path of [
      "/api/workbench/macro",
      "/api/workbench/sectors",
      "/api/workbench/spreads",
    ]) {
      failRead(path);
    }
    await page.getByTestId("market.asset").getByRole("button", { name: "刷新" }).click();
    await page.getByTestId("market.stale").waitFor();
    expect(requestsTo("/api/workbench/macro")).toHaveLength(2);
    expect(await rows.allTextContents()).toEqual(good);
    expect(await page.getByTestId("market.assetName").textContent()).toBe(name);
    expect(await page.getByTestId("market.stale").textContent()).toMatch(
      /^刷新失败 · 显示的是 \d\d:\d\d 取到的数据$/,
    );

    await openMarketTab("板块动量");
    await expect.poll(() => page.getByTestId("market.sectorRow").count()).toBeGreaterThan(0);
    await page.getByTestId("market.stale").waitFor();
  });

  it("shows the boards of the latest refresh when an earlier one answers after it", async () => {
    // Every sector board names the read it answers; the first refresh's macro board is held
    // until the second refresh is on screen, and then fails. Its headers go out at once, so
    // that the browser does not hold the second refresh's request back behind it.
    let reads = 0;
    engine.on("GET", "/api/workbench/sectors", () =>
      json({ sectors: [{ id: "s", name: `第 ${++reads} 次读`, members: [], agg: [], dates: [] }] }),
    );
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    let refreshes = 0;
    engine.on("GET", "/api/workbench/macro", async (req: FakeRequest) => {
      if (req.query.get("force") && ++refreshes === 1) {
        return { status: 500, json: { error: "boom" }, bodyAfter: held };
      }
      return engineRoutes(engine.state)["GET /api/workbench/macro"]!(req);
    });
    await openResearch();
    await openMarketTab("大类资产");
    const refresh = page.getByTestId("market.asset").getByRole("button", { name: "刷新" });
    await refresh.click();
    await expect.poll(() => reads).toBe(2);
    await refresh.click();
    await expect.poll(() => reads).toBe(3);
    await openMarketTab("板块动量");
    const rail = page.getByTestId("market.rail");
    await rail.getByText("第 3 次读").waitFor();

    release();
    // The failed read reaches the connection banner in the same turn as the frame.
    await page.getByTestId("banner").waitFor();
    expect(await rail.getByText("第 3 次读").count()).toBe(1);
    expect(await page.getByTestId("market.stale").count()).toBe(0);
  });

  it("keeps an asset's fetched history when asking for it again fails", async () => {
    await openResearch();
    await openMarketTab("大类资产");
    const count = page.getByText(/^共 \d+ 根/);
    // The history read on its own is longer than the board's bars.
    await expect.poll(() => count.textContent()).toBe("共 250 根");
    const rows = page.getByTestId("market.assetRow");
    await rows.nth(1).click();
    await expect.poll(() => queryOf("/api/workbench/macro/bars").length).toBe(2);
    await expect.poll(() => count.textContent()).toBe("共 250 根");

    failRead("/api/workbench/macro/bars");
    await rows.nth(0).click();
    await page.getByTestId("market.barsStale").waitFor();
    expect(queryOf("/api/workbench/macro/bars")).toHaveLength(3);
    expect(await count.textContent()).toBe("共 250 根");
  });

  it("keeps the A-share list through a failed poll, marked stale", async () => {
    await openResearch({ clock: true });
    await openMarketTab("A股行业");
    const rows = page.getByTestId("ashare.row");
    await expect.poll(() => rows.count()).toBe(3);
    const good = await rows.allTextContents();

    failRead("/api/workbench/ashare/sectors");
    await page.clock.fastForward(60_000);
    await page.getByTestId("market.stale").waitFor();
    expect(requestsTo("/api/workbench/ashare/sectors")).toHaveLength(2);
    expect(await rows.allTextContents()).toEqual(good);
    await page.getByTestId("ashare.detail").waitFor();
  });
});

describe("spread definitions", () => {
  async function openEditor() {
    await openResearch();
    await openMarketTab("价差");
    await page.getByTestId("market.spreadConfig").click();
    await page.getByTestId("spreadEditor").waitFor();
  }

  it("adds a pair by sending the whole list", async () => {
    await openEditor();
    const before = await page.getByTestId("spreadEditor.row").count();
    engine.faults.routeDelays["PUT /api/workbench/spreads/defs"] = 300;
    await page.getByTestId("spreadEditor.add").click();
    await expect.poll(() => page.getByTestId("spreadEditor.row").count()).toBe(before + 1);
    // The row shows before its save has reached the engine.
    await expect.poll(() => requestsTo("/api/workbench/spreads/defs", "PUT").length).toBe(1);
    const sent = JSON.parse(requestsTo("/api/workbench/spreads/defs", "PUT")[0]!.body);
    expect(sent.spreads).toHaveLength(before + 1);
    expect(sent.spreads.at(-1)).toMatchObject({ scale_a: 1, note: "", kind: "ratio" });
    // The rail learns the list is the user's own from the engine's reply to the save.
    await expect
      .poll(() => page.getByTestId("market.spreadConfig").textContent())
      .toContain("自己配的");
  });

  const rows = () => page.getByTestId("spreadEditor.row");
  const storedIds = () => (engine.state.spreadDefs ?? []).map((d) => d.id);
  const shownIds = async () =>
    (await rows()
      .locator('input[aria-label="名字"]')
      .evaluateAll((fields) =>
        fields.map((f) => f.getAttribute("title")!.replace(/^id: /, "")),
      )) as string[];
  const settled = () =>
    expect
      .poll(() => page.getByTestId("spreadEditor.status").textContent(), { timeout: 8000 })
      .toMatch(/^共 \d+ 对/);

  it("stores exactly the user's list after two adds and a delete made during slow saves", async () => {
    engine.faults.routeDelays["PUT /api/workbench/spreads/defs"] = 400;
    await openEditor();
    const before = await shownIds();
    await page.getByTestId("spreadEditor.add").click();
    await page.getByTestId("spreadEditor.add").click();
    await rows().first().getByRole("button", { name: /删掉/ }).click();
    await settled();
    const added = storedIds().filter((id) => !before.includes(id));
    expect(added).toEqual([added[0], `${added[0]}_2`]);
    expect(storedIds()).toEqual([...before.slice(1), ...added]);
    expect(await shownIds()).toEqual(storedIds());
  });

  it("keeps what the user is typing in one row while another row's save is answered", async () => {
    engine.faults.routeDelays["PUT /api/workbench/spreads/defs"] = 400;
    await openEditor();
    await rows().nth(0).getByLabel("类型").selectOption("spread");
    const field = rows().nth(1).getByLabel("名字");
    await field.fill("还没打完");
    await expect.poll(() => requestsTo("/api/workbench/spreads/defs", "PUT").length).toBe(1);
    await settled();
    expect(await field.inputValue()).toBe("还没打完");
    await field.press("Enter");
    await settled();
    expect(engine.state.spreadDefs!.map((d) => [d.kind, d.name]).slice(0, 2)).toEqual([
      ["spread", expect.any(String)],
      [expect.any(String), "还没打完"],
    ]);
  });

  it("keeps a saved edit when a refresh that began before it answers after it", async () => {
    // The forced board waits until the test lets it go, and is told apart by its date.
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    engine.on("GET", "/api/workbench/macro", async (req: FakeRequest) => {
      const reply = await engineRoutes(engine.state)["GET /api/workbench/macro"]!(req);
      if (!req.query.get("force")) return reply;
      await held;
      return json({ ...(reply.json as object), asof: "刷新后" });
    });
    await openResearch();
    await openMarketTab("大类资产");
    await page.getByTestId("market.asset").getByRole("button", { name: "刷新" }).click();
    await expect.poll(() => requestsTo("/api/workbench/spreads").length).toBe(2);

    await openMarketTab("价差");
    await page.getByTestId("market.spreadConfig").click();
    const before = await shownIds();
    await page.getByTestId("spreadEditor.add").click();
    await settled();
    const added = storedIds().at(-1)!;
    expect(storedIds()).toEqual([...before, added]);

    release();
    await openMarketTab("大类资产");
    await page.getByTestId("market.asset").getByText("数据截止 刷新后").waitFor();
    await openMarketTab("价差");
    expect(await shownIds()).toEqual([...before, added]);
    // The next edit builds on the stored list, not on the one read before the save.
    await rows().first().getByRole("button", { name: /删掉/ }).click();
    await settled();
    expect(storedIds()).toEqual([...before.slice(1), added]);
  });

  it("keeps editing off when the board comes without its stored list", async () => {
    engine.on("GET", "/api/workbench/spreads", async (req: FakeRequest) => {
      const reply = await engineRoutes(engine.state)["GET /api/workbench/spreads"]!(req);
      const { defs: _defs, ...board } = reply.json as Record<string, unknown>;
      return json(board);
    });
    await openEditor();
    await expect.poll(() => page.getByTestId("market.pairRow").count()).toBeGreaterThan(0);
    expect(await rows().count()).toBe(0);
    expect(await page.getByTestId("spreadEditor.add").isDisabled()).toBe(true);
    expect(await page.getByTestId("spreadEditor").textContent()).toContain("还没取到");
    expect(requestsTo("/api/workbench/spreads/defs", "PUT")).toHaveLength(0);
  });

  it("shows the engine's refusal and keeps the list", async () => {
    engine.on("PUT", "/api/workbench/spreads/defs", () =>
      json({ ok: false, errors: ["A 端不认识", "名字太长"] }),
    );
    await openEditor();
    const before = await page.getByTestId("spreadEditor.row").count();
    await page.getByTestId("spreadEditor.add").click();
    await expect
      .poll(() => page.getByTestId("spreadEditor.error").textContent())
      .toBe("A 端不认识；名字太长");
    expect(await page.getByTestId("spreadEditor.row").count()).toBe(before);
  });

  it("says the engine is unreachable when a save fails", async () => {
    await openEditor();
    engine.faults.serverError = true;
    await page.getByRole("button", { name: /^恢复默认/ }).click();
    await expect
      .poll(() => page.getByTestId("spreadEditor.error").textContent())
      .toBe("恢复失败：连不上引擎");
  });
});

describe("A-share sectors", () => {
  it("shows the first sector with its K-line and constituents, and changes period", async () => {
    await openResearch();
    await openMarketTab("A股行业");
    await page.getByTestId("ashare.stocks").waitFor();
    // The K-line's request may still wait for a connection when the constituents are drawn.
    await expect
      .poll(() => {
        const kline = queryOf("/api/workbench/ashare/kline").at(-1);
        return kline && [kline.get("klt"), kline.get("limit")];
      })
      .toEqual(["101", "250"]);
    expect(queryOf("/api/workbench/ashare/stocks").at(-1)!.get("limit")).toBe("100");
    await page.getByTestId("ashare.detail").getByTestId("kline.svg").waitFor();

    await page.getByRole("button", { name: "60 分" }).click();
    await expect.poll(() => queryOf("/api/workbench/ashare/kline").at(-1)!.get("klt")).toBe("60");
  });

  it("shows the provider's error instead of the chart", async () => {
    engine.on("GET", "/api/workbench/ashare/kline", () => json({ ok: false, error: "限流了" }));
    await openResearch();
    await openMarketTab("A股行业");
    await expect.poll(() => page.getByTestId("ashare.error").textContent()).toContain("限流了");
  });

  it("searches by code in lower case", async () => {
    await openResearch();
    await openMarketTab("A股行业");
    await expect.poll(() => page.getByTestId("ashare.row").count()).toBe(3);
    await page.getByTestId("ashare.search").fill("bk0101");
    await expect.poll(() => page.getByTestId("ashare.row").count()).toBe(1);
  });
});
