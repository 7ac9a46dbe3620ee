import type { Page } from "playwright-core";
import { json, testUsers } from "./fakeEngine/server";
import { useDesk } from "./harness";

const { engine, openPage } = await useDesk();
let page: Page;
/** Every URL the page requested since it opened. */
let loaded: string[] = [];

async function openSettings(token?: string): Promise<void> {
  loaded = [];
  page = await openPage("#/settings", {
    token,
    prepare: (p) => p.on("request", (request) => loaded.push(request.url())),
  });
}

const settings = {
  nav: (id: string) => page.getByTestId(`settings.nav.${id}`),
  dirtyBar: () => page.getByTestId("settings.dirtyBar"),
  drawer: () => page.getByTestId("accounts.drawer"),
  row: (name: string) => page.getByTestId(`accounts.row.${name}`),
  message: () => page.getByTestId("accounts.message"),
};

const writes = (method: string, path: string) =>
  engine.requests.filter((r) => r.method === method && r.path === path);

describe("Settings page", () => {
  it("saves an alert preference to the engine and comes back clean", async () => {
    await openSettings();
    await page.getByRole("button", { name: "低", exact: true }).click();
    await settings.dirtyBar().getByText("保存", { exact: true }).click();
    await settings.dirtyBar().waitFor({ state: "detached" });
    const [put] = writes("PUT", "/api/workbench/prefs");
    expect(JSON.parse(put!.body).alert_levels).toEqual(["high", "normal"]);
    expect(engine.state.prefs?.alert_levels).toEqual(["high", "normal"]);
    await expect.poll(() => page.getByTestId("topbar").textContent()).toContain("已保存");
  });

  it("lists six sections for an administrator and five for a member", async () => {
    await openSettings();
    await settings.nav("accounts").waitFor();
    await page.context().close();
    await openSettings(testUsers[1]!.token);
    await settings.nav("misc").waitFor();
    expect(await page.locator('[data-testid^="settings.nav."]').count()).toBe(5);
  });

  it("creates, refuses a duplicate and deletes an account", async () => {
    await openSettings();
    await settings.nav("accounts").click();
    await settings.row("trader").waitFor();
    const create = async (name: string) => {
      await page.getByText("+ 新建账号").click();
      await settings.drawer().getByPlaceholder("例如 trader01").fill(name);
      await settings.drawer().getByPlaceholder("至少 6 位").fill("secret1");
      await settings.drawer().getByText("保存", { exact: true }).click();
    };
    await create("bob");
    await settings.row("bob").waitFor();
    await expect.poll(() => settings.message().textContent()).toBe("已保存，立即生效");
    expect(JSON.parse(writes("POST", "/api/admin/users")[0]!.body).perms).toEqual({
      rules: 0,
      paper: 1,
      ai: 1,
      capital: 0,
    });

    await create("bob");
    await settings.drawer().getByText("用户名已存在，或这是最后一个管理员").waitFor();
    await settings.drawer().getByText("取消", { exact: true }).click();

    await settings.row("bob").getByText("编辑").click();
    await settings.drawer().getByText("删除这个账号").click();
    const dialog = page.getByRole("dialog", { name: "删除账号" });
    await dialog.getByLabel("输入用户名确认").fill("BOB");
    await dialog.getByText("永久删除").click();
    await settings.row("bob").waitFor({ state: "detached" });
    expect(JSON.parse(writes("DELETE", "/api/admin/users/u_bob")[0]!.body)).toEqual({
      confirm: "bob",
    });
  });

  it("shows the engine's refusal of a capital reset", async () => {
    engine.on("POST", "/api/admin/users/:uid/capital", () => json({ error: "db" }, 503));
    await openSettings();
    await settings.nav("accounts").click();
    await settings.row("trader").getByText("改本金").click();
    const dialog = page.getByRole("dialog", { name: "初始资金" });
    await dialog.getByPlaceholder("例如 500000").fill("500,000");
    await dialog.getByRole("checkbox").check();
    await dialog.getByRole("button", { name: "清零重开" }).click();
    await dialog.getByText("引擎的数据库没接上，稍后再试").waitFor();
  });

  it("tests the connection: a good token passes, a wrong one fails", async () => {
    engine.requireToken = true;
    await openSettings();
    await settings.nav("conn").click();
    const result = page.getByTestId("conn.result");
    await page.getByLabel("访问凭据").fill(testUsers[1]!.token);
    await page.getByText("保存并测试").click();
    await expect.poll(() => result.textContent()).toBe("连接正常，凭据有效");
    await page.getByLabel("访问凭据").fill("wrong-token");
    await page.getByText("保存并测试").click();
    await expect
      .poll(() => result.textContent())
      .toBe("连接失败 —— 检查地址是否可达、凭据是否正确。新凭据没有保存，仍在用原来的");
    expect(await page.evaluate(() => localStorage.getItem("desk.token"))).toBe(testUsers[1]!.token);
  });

  it("keeps the working token after a failed test of a wrong one", async () => {
    engine.requireToken = true;
    await openSettings();
    await settings.nav("conn").click();
    await page.getByLabel("访问凭据").fill("wrong-token");
    await page.getByText("保存并测试").click();
    await expect.poll(() => page.getByTestId("conn.result").textContent()).toContain("连接失败");
    // The next reads still go out with the token that works and are answered.
    const since = engine.requests.length;
    await settings.nav("storage").click();
    await page.getByTestId("settings.section.storage").waitFor();
    await expect
      .poll(() => engine.requests.slice(since).some((r) => r.path === "/api/workbench/storage"))
      .toBe(true);
    const later = engine.requests.slice(since).filter((r) => r.method !== "OPTIONS");
    expect(later.map((r) => r.headers.authorization)).not.toContain("Bearer wrong-token");
    await expect
      .poll(() => page.getByTestId("settings.section.storage").textContent())
      .not.toContain("没读到");
  });

  it("refuses an ftp address and keeps the stored one", async () => {
    await openSettings();
    await settings.nav("conn").click();
    await page.getByLabel("引擎地址").fill("ftp://engine.example.com");
    await page.getByText("保存并测试").click();
    await expect
      .poll(() => page.getByTestId("conn.result").textContent())
      .toBe("引擎地址只能以 http:// 或 https:// 开头，没有保存");
    expect(await page.evaluate(() => localStorage.getItem("desk.apiBase"))).toBe(engine.url);
  });

  it("comes back clean when the engine answers the save with its keys in another order", async () => {
    await openSettings();
    await page.getByRole("button", { name: "低", exact: true }).click();
    engine.faults.reverseKeys = true;
    await settings.dirtyBar().getByText("保存", { exact: true }).click();
    await expect.poll(() => writes("PUT", "/api/workbench/prefs").length).toBe(1);
    // The save is followed by a reload, answered in the same order.
    await expect.poll(() => writes("GET", "/api/workbench/prefs").length).toBeGreaterThan(2);
    await expect.poll(() => settings.dirtyBar().count()).toBe(0);
    await expect.poll(() => page.getByTestId("topbar").textContent()).toContain("已保存");
  });

  it.each(["0", "00"])(
    "refuses %j as an amount, so the field shows what is saved",
    async (typed) => {
      engine.state.prefs = {
        alert_scope: "all",
        alert_levels: ["high", "normal", "low"],
        quiet_hours: { enabled: false, start: "23:00", end: "07:30" },
        quiet_allow: "high",
        badge_mode: "unread",
        order_amount: 50000,
        max_total_premium_pct: 0.3,
      };
      await openSettings();
      await settings.nav("trade").click();
      const amount = page.getByLabel("单笔开仓金额");
      await expect.poll(() => amount.inputValue()).toBe("50000");
      await amount.fill(typed);
      await page.getByTestId("settings.fieldRefusal").waitFor();
      expect(await page.getByTestId("settings.fieldRefusal").textContent()).toBe(
        "金额不能是 0 —— 留空就是跟随配置",
      );
      expect(await amount.inputValue()).toBe("50000");
      const cap = page.getByLabel("总上限");
      await cap.fill(typed);
      expect(await cap.inputValue()).toBe("30");
      expect(await settings.dirtyBar().count()).toBe(0);
    },
  );

  it("shows the About card of a plain browser", async () => {
    await openSettings();
    await settings.nav("misc").click();
    await page.getByText("网页预览").waitFor();
    expect(await page.getByTestId("about.check").isDisabled()).toBe(true);
    expect(await page.getByTestId("update.toast").count()).toBe(0);
    // The shell bindings load only inside the shell.
    expect(loaded.filter((url) => /\/assets\/(core|app|updater)-/.test(url))).toEqual([]);
  });
});
