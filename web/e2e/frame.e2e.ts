import type { Page } from "playwright-core";
import { json } from "./fakeEngine/server";
import { Frame } from "./framePage";
import { useDesk, type OpenOptions } from "./harness";

const { engine, openPage } = await useDesk();
let page: Page;
let frame: Frame;

async function openFrame(hash: string, options?: OpenOptions) {
  page = await openPage(hash, options);
  frame = new Frame(page);
  await frame.topBar.title().waitFor();
}

/** Only the engine's address is stored: no token, no user. */
const signedOut = { token: null } as const;

const requested = (path: string, method = "GET") =>
  engine.requests.filter((r) => r.path === path && r.method === method);

describe("without an engine", () => {
  beforeEach(() => {
    engine.faults.down = true;
  });

  it("shows the banner with the failing paths and the sample data in the frame", async () => {
    await openFrame("#/", signedOut);

    await frame.banner.root().waitFor();
    // The banner comes with the first failure; it names sample data once a page shows some.
    await expect
      .poll(() => frame.banner.root().textContent())
      .toContain("后端未连接 · 当前显示的是本地样本数据");
    await expect
      .poll(() => frame.banner.paths().textContent())
      .toMatch(/^取数失败：\/api\/.+ 等 \d+ 项$/);

    // The offline user: no AI permission, so no AI item.
    await expect.poll(() => frame.sidebar.user().textContent()).toBe("local");
    expect(await frame.sidebar.role().textContent()).toBe("子账号");
    expect(await frame.sidebar.link("ai").count()).toBe(0);

    // A refused connection asks for the address, with the hint about this computer.
    await frame.login.root().waitFor();
    expect(await frame.login.status().textContent()).toBe(
      "连不上这个地址 —— 检查引擎是否在跑、地址是否写对（含 http://）",
    );
    expect(await frame.login.loopbackHint().isVisible()).toBe(true);
    await frame.login.later().click();

    await frame.topBar.paletteButton().click();
    await frame.palette.settled();
    expect(await frame.palette.groups()).toEqual(["信号", "规则链路", "页面"]);
    expect(await frame.palette.groupTitles("信号")).toContain("SC 原油主连 · trend-pullback-m15");
    expect(await frame.palette.incomplete().isVisible()).toBe(true);
    await frame.palette.search().fill("opec");
    expect(await frame.palette.groupTitles("资讯")).toEqual([
      "OPEC+ 会议前夕，多国代表称将维持减产",
    ]);
  });

  it("opens the login dialog for a failed connection at most once a minute", async () => {
    // Paused, the page's clock stands at the opening below until the test moves it: the
    // failures that follow come exactly 30 s and 61 s after it, however slow the runner.
    await openFrame("#/", { ...signedOut, clock: "paused" });
    await frame.login.root().waitFor();
    await frame.login.later().click();
    await expect.poll(frame.login.isOpen).toBe(false);

    await frame.emit("desk:conn-failed");
    expect(await frame.login.isOpen()).toBe(false);
    await page.clock.fastForward(30_000);
    await frame.emit("desk:conn-failed");
    expect(await frame.login.isOpen()).toBe(false);

    await page.clock.fastForward(31_000);
    await frame.emit("desk:conn-failed");
    await frame.login.root().waitFor();
  });
});

describe("with the engine", () => {
  it("signs in with a password, stores address, token and user, and reloads", async () => {
    engine.requireToken = true;
    await openFrame("#/", signedOut);
    await frame.login.root().waitFor();
    expect(await frame.login.title().textContent()).toBe("登录工作台");

    await frame.login.address().fill(engine.url.replace("http://", ""));
    await frame.login.username().fill("trader");
    await frame.login.password().fill("trade-pass");
    await Promise.all([page.waitForEvent("load"), frame.login.password().press("Enter")]);

    expect(await frame.stored("desk.apiBase")).toBe(engine.url);
    expect(await frame.stored("desk.token")).toBe("test-token-trader");
    expect(await frame.stored("desk.user")).toBe("trader");
    await expect.poll(() => frame.sidebar.user().textContent()).toBe("trader");
    expect(await frame.sidebar.role().textContent()).toBe("子账号");
    expect(await frame.login.isOpen()).toBe(false);

    const [login] = requested("/api/login", "POST");
    expect(JSON.parse(login!.body)).toEqual({ username: "trader", password: "trade-pass" });
    expect(requested("/api/meta").map((r) => r.headers.authorization)).toContain(
      "Bearer test-token-trader",
    );
  });

  it.each([
    [429, "试错次数太多，等几分钟再试"],
    [503, "这个引擎没配登录密码 —— 改用访问令牌连接"],
  ])("shows the login refusal %i and stores nothing", async (status, text) => {
    engine.requireToken = true;
    engine.on("POST", "/api/login", () => json({ error: "refused" }, status));
    await openFrame("#/", signedOut);
    await frame.login.password().fill("whatever");
    await frame.login.submit().click();

    await expect.poll(() => frame.login.status().textContent()).toBe(text);
    expect(await frame.stored("desk.token")).toBeNull();
    expect(await frame.login.isOpen()).toBe(true);
  });

  it("switches to token mode for a token-only engine and keeps a refused token", async () => {
    engine.requireToken = true;
    engine.on("GET", "/api/health", () =>
      json({ live: true, healthy: true, auth: { password: false, token: true } }),
    );
    await openFrame("#/", signedOut);
    await expect.poll(() => frame.login.title().textContent()).toBe("连接引擎");
    expect(await page.getByTestId("login.auth").textContent()).toBe("这个引擎支持：访问令牌");

    await frame.login.token().fill("wrong-token");
    await frame.login.submit().click();

    await expect.poll(() => frame.login.status().textContent()).toBe("地址通了但令牌不对");
    expect(await frame.stored("desk.token")).toBe("wrong-token");
  });

  it("retries the core reads every minute and drops the banner once nothing fails", async () => {
    // The session read fails until the banner's retry has asked for the preferences too, so
    // that the session pill's own polling cannot clear the banner first.
    engine.on("GET", "/api/workbench/session", async () => {
      await new Promise((done) => setTimeout(done, 100));
      return requested("/api/workbench/prefs").length === 0
        ? json({ error: "boom" }, 500)
        : json({ state: "closed", label: "已收盘", scope: "commodity", note: "" });
    });
    await openFrame("#/", { clock: true });
    await expect
      .poll(() => frame.banner.paths().textContent())
      .toBe("取数失败：/api/workbench/session?scope=commodity");
    expect(await frame.login.isOpen()).toBe(false);

    await page.clock.fastForward(30_000);
    await expect.poll(() => requested("/api/workbench/session").length).toBeGreaterThan(1);
    expect(await frame.banner.root().isVisible()).toBe(true);

    await page.clock.fastForward(30_000);
    await frame.banner.root().waitFor({ state: "detached" });
    expect(requested("/api/health").length).toBeGreaterThan(0);
    expect(requested("/api/workbench/engine").length).toBeGreaterThan(0);
  });
});

describe("routes and keys", () => {
  it("replaces an unknown address with the Today page, leaving no history entry for it", async () => {
    await openFrame("#/nowhere?x=1");
    await expect.poll(() => frame.hash()).toBe("#/");
    expect(await frame.topBar.title().textContent()).toBe("今日");
    expect(await frame.sidebar.link("today").getAttribute("aria-current")).toBe("page");

    await frame.sidebar.link("news").click();
    await expect.poll(() => frame.topBar.title().textContent()).toBe("资讯中枢");
    await page.evaluate(() => (location.hash = "#/news/unknown"));
    await expect.poll(() => frame.hash()).toBe("#/");
    await page.goBack();
    await expect.poll(() => frame.hash()).toBe("#/news");
  });

  it("leaves the positions monitor's address to the monitor: no frame, no hotkeys", async () => {
    page = await openPage("#/positions-mini", {
      address: false,
      token: null,
      viewport: { width: 480, height: 640 },
    });
    frame = new Frame(page);
    await page.waitForLoadState("networkidle");
    await page.locator("body").press("Alt+3");
    await page.locator("body").press("Control+k");
    expect(await frame.hash()).toBe("#/positions-mini");
    expect(await page.getByTestId("sidebar").count()).toBe(0);
    expect(await frame.palette.root().count()).toBe(0);
    expect(await frame.login.root().count()).toBe(0);
  });

  it("opens pages from the sidebar and with Alt+digit, but not while typing", async () => {
    await openFrame("#/");
    await frame.sidebar.link("news").click();
    await expect.poll(() => frame.topBar.title().textContent()).toBe("资讯中枢");
    await frame.sidebar.settings().click();
    await expect.poll(() => frame.topBar.title().textContent()).toBe("设置");

    const before = await frame.historyLength();
    await page.locator("body").press("Alt+3");
    await expect.poll(() => frame.hash()).toBe("#/trade");
    expect(await frame.historyLength()).toBe(before + 1);
    // The loading frame has a top bar of its own: type into the page's, once it is there.
    await page.getByTestId("trade").waitFor();

    await page.locator("body").press("Alt+6");
    await frame.topBar.question().press("Alt+5");
    expect(await frame.hash()).toBe("#/trade");
    expect(await frame.topBar.title().textContent()).toBe("交易台");
  });

  it("hands the quick question to the AI page", async () => {
    await openFrame("#/news");
    // The loading frame has a top bar of its own: type into the page's, once it is there.
    await page.getByTestId("news").waitFor();
    await frame.topBar.question().fill("  原油 & 黄金怎么看  ");
    await frame.topBar.question().press("Enter");
    await expect.poll(() => frame.hash()).toMatch(/^#\/ai\?q=/);
    const q = await page.evaluate(() => new URLSearchParams(location.hash.split("?")[1]).get("q"));
    expect(q).toBe("原油 & 黄金怎么看");
  });

  it("opens the palette with Ctrl+K from a field and closes it with Escape", async () => {
    await openFrame("#/");
    await frame.topBar.question().press("Control+k");
    await frame.palette.search().waitFor();
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute("data-testid")))
      .toBe("palette.search");
    await frame.palette.search().press("Escape");
    await frame.palette.root().waitFor({ state: "detached" });
  });

  it("closes what opened last first: the palette, then the drop-down list under it", async () => {
    await openFrame("#/trade");
    const list = page.locator('button[aria-haspopup="listbox"]').first();
    await list.click();
    await expect.poll(() => list.getAttribute("aria-expanded")).toBe("true");

    await page.keyboard.press("Control+k");
    await frame.palette.search().waitFor();
    // Escape from outside any field goes through the window's stack of open things.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press("Escape");
    await frame.palette.root().waitFor({ state: "detached" });
    expect(await list.getAttribute("aria-expanded")).toBe("true");

    await page.keyboard.press("Escape");
    await expect.poll(() => list.getAttribute("aria-expanded")).toBe("false");
  });
  it("keeps the login dialog modal: no palette, no route change, the focus stays inside", async () => {
    await openFrame("#/");
    await frame.emit("desk:show-login");
    await frame.login.password().waitFor();
    await page.keyboard.press("Control+k");
    await page.keyboard.type("secret");
    expect(await frame.login.password().inputValue()).toBe("secret");
    expect(await frame.palette.root().count()).toBe(0);

    // From a button, which is no text field, Alt+3 would otherwise open the Trade desk.
    await frame.login.later().focus();
    await page.keyboard.press("Alt+3");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    const inside = () =>
      page.evaluate(() =>
        document.querySelector('[data-testid="login"]')?.contains(document.activeElement),
      );
    expect(await inside()).toBe(true);
    await page.keyboard.press("Shift+Tab");
    expect(await inside()).toBe(true);
    await page.waitForTimeout(200);
    expect(await frame.hash()).toBe("#/");
    expect(await frame.palette.root().count()).toBe(0);

    await frame.login.later().click();
    await page.locator("body").press("Alt+3");
    await expect.poll(() => frame.hash()).toBe("#/trade");
  });

  const composingEnter = { key: "Enter", code: "Enter", keyCode: 229, isComposing: false };
  it.each([
    {
      field: "the quick question",
      open: async () => {
        // The loading frame has a top bar of its own: type into the page's.
        await page.getByTestId("today.health").first().waitFor();
        return frame.topBar.question();
      },
      sent: async () => (await frame.hash()) !== "#/",
    },
    {
      field: "the palette",
      open: async () => {
        await page.keyboard.press("Control+k");
        await frame.palette.settled();
        return frame.palette.search();
      },
      sent: async () => (await frame.hash()) !== "#/" || !(await frame.palette.isOpen()),
    },
    {
      field: "the login dialog",
      open: async () => {
        await frame.emit("desk:show-login");
        return frame.login.password();
      },
      // A submit shows its status at once, before any request has gone out.
      sent: async () =>
        (await frame.login.status().count()) > 0 || requested("/api/login", "POST").length > 0,
    },
  ])("an Enter that ends a composition never submits $field", async ({ open, sent }) => {
    await openFrame("#/");
    const field = await open();
    await field.fill("yuan");
    await field.dispatchEvent("keydown", composingEnter);
    await page.waitForTimeout(300);
    expect(await sent()).toBe(false);
    expect(await field.inputValue()).toBe("yuan");
  });
});

describe("palette with the engine's symbols", () => {
  async function search(query: string) {
    await page.keyboard.press("Control+k");
    await frame.palette.settled();
    await frame.palette.search().fill(query);
  }

  it.each([
    ["an exact code first", "sc2612", ["原油 2612\u3000sc2612"]],
    ["pinyin through py", "ranliao", ["燃料油 2601\u3000fu2601"]],
    [
      "a continuous contract after an ordinary one",
      "原油",
      ["原油 2612\u3000sc2612", "原油主连\u3000sc"],
    ],
    [
      "a code equal to the query before longer codes",
      "sc",
      ["原油主连\u3000sc", "原油 2612\u3000sc2612"],
    ],
  ])("ranks %s", async (_, query, symbols) => {
    await openFrame("#/");
    await search(query);
    expect(await frame.palette.groupTitles("标的")).toEqual(symbols);
  });

  it("lists recent symbols, signals, chains and pages in their groups without a query", async () => {
    await openFrame("#/", {
      storage: {
        "desk.recentSymbols": JSON.stringify(["CN.SHFE.au2612", "CN.INE.sc2612", "CN.GONE.x1"]),
      },
    });
    await search("");
    expect(await frame.palette.groups()).toEqual(["标的", "信号", "规则链路", "页面"]);
    expect(await frame.palette.groupTitles("标的")).toEqual([
      "黄金 2612\u3000au2612",
      "原油 2612\u3000sc2612",
    ]);
    expect(await frame.palette.groupTitles("信号")).toHaveLength(3);
    expect(await frame.palette.groupTitles("页面")).toHaveLength(6);
    expect(await frame.palette.incomplete().count()).toBe(0);
  });

  it("opens the Trade desk on a symbol with Enter", async () => {
    await openFrame("#/");
    await search("huangjin");
    await frame.palette.search().press("Enter");
    await expect.poll(() => frame.hash()).toBe("#/trade?sym=CN.SHFE.au2612");
    expect(await frame.palette.root().count()).toBe(0);
  });

  it("hands an unmatched query to the AI with Enter on the AI row", async () => {
    await openFrame("#/");
    await search("  明天夜盘 Brent 怎么走  ");
    await frame.palette.ask().waitFor();
    expect(await frame.palette.titles()).toEqual(["把「明天夜盘 Brent 怎么走」拿去问 AI →"]);
    await frame.palette.search().press("Enter");
    await expect
      .poll(() => frame.hash())
      .toBe(`#/ai?q=${encodeURIComponent("明天夜盘 Brent 怎么走")}`);
  });
});
