import { readFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { sampleScreenRows } from "../foundation/sampleData";
import { briefPromptPrefix } from "../today/morningBrief";
import { attachChat, frames } from "./fakeEngine/chat";
import { json } from "./fakeEngine/server";
import { useDesk } from "./harness";

const { engine, openPage } = await useDesk();
const chat = attachChat(engine);
let page: Page;
let today: TodayPage;

class TodayPage {
  constructor(private readonly page: Page) {}
  title = () => this.page.getByTestId("topbar.title");
  healthSummary = () => this.page.getByTestId("today.health.summary");
  health = () => this.page.getByTestId("today.health");
  screenerTitle = () => this.page.getByTestId("today.screener.title");
  screenerTab = (name: string) =>
    this.page.getByTestId("today.screener").getByRole("tab", { name, exact: false });
  screenerRows = () => this.page.getByTestId("today.screener").getByTestId("screener.row");
  showAll = () => this.page.getByTestId("today.screener.all");
  full = () => this.page.getByTestId("screener.full");
  fullSearch = () => this.page.getByTestId("screener.full.search");
  fullCount = () => this.page.getByTestId("screener.full.count");
  briefGreeting = () => this.page.getByTestId("brief.greeting");
  exportButton = () => this.page.getByTestId("brief.export");
  status = () => this.page.getByTestId("brief.status");
  openNews = () => this.page.getByTestId("today.news.open");
}

/** A stand-in for the native shell's bridge: records calls and answers the save dialog. */
interface FakeShell {
  /** The dialog's answer: a path, or null for a cancelled dialog. */
  chosen: string | null;
  /** When set, write_text_file fails with this text. */
  writeError: string | null;
}

async function openToday(shell?: FakeShell) {
  page = await openPage("#/", { prepare: (p) => shell && p.addInitScript(fakeShell, shell) });
  today = new TodayPage(page);
  await today.health().waitFor();
}

/** The shell's bridge object, put in place before any page script runs. */
function fakeShell(answers: FakeShell): void {
  const calls: unknown[] = [];
  Object.assign(window, { __shellCalls: calls });
  Object.assign(window, {
    __TORVANE__: {
      label: "main",
      async invoke(service: string | null, command: string, args: Record<string, unknown>) {
        calls.push({ service, command, args });
        if (service === "dialog" && command === "save") return answers.chosen;
        if (service === null && command === "write_text_file") {
          if (answers.writeError) throw answers.writeError;
          return null;
        }
        throw `unknown command ${command}`;
      },
      openChannel: () => 1,
      closeChannel: () => {},
    },
  });
}

const requested = (path: string) =>
  engine.requests.filter((r) => r.path === path && r.method === "GET");

describe("Today page", () => {
  it("reads the six sources once and shows the self-check, brief and news brief", async () => {
    await openToday();
    expect(await today.title().textContent()).toBe("今日");
    await expect
      .poll(() => today.healthSummary().textContent())
      .toMatch(/^数据链路 \d+\/\d+ 正常 · 预警引擎心跳正常 · /);
    await today.briefGreeting().waitFor();
    expect(await today.briefGreeting().textContent()).toMatch(
      /，Torvane。今天有 \d+ 件事需要你决策。$/,
    );
    expect(await today.openNews().textContent()).toMatch(/^进入资讯中枢 · 全部 \d+ 条 →$/);
    for (const path of [
      "/api/health",
      "/api/chains",
      "/api/workbench/filters",
      "/api/workbench/digest",
      "/api/workbench/news/digest",
      "/api/workbench/engine",
    ]) {
      expect(requested(path).length, path).toBeGreaterThanOrEqual(1);
    }
  });

  it("shows the read-only notices when the engine runs without live data", async () => {
    engine.on("GET", "/api/health", () =>
      json({ live: false, healthy: false, now_ts: 0, started_at: 0, feeds: [], symbols: [] }),
    );
    await openToday();
    await expect.poll(() => today.health().textContent()).toContain("未接入实时引擎");
    expect(await today.health().textContent()).toContain(
      "当前为独立只读模式，只读 SQLite 与 Parquet。",
    );
    expect(await page.getByText("只读模式", { exact: true }).count()).toBe(1);
  });

  it("switches screeners, opens the full list, searches it and closes it with Escape", async () => {
    await openToday();
    await today.screenerTab("动量").click();
    await expect.poll(() => today.screenerTitle().textContent()).toBe("期货多空动量榜");
    await expect
      .poll(() =>
        requested("/api/workbench/screen").map((r) => new URLSearchParams(r.query).get("filter")),
      )
      .toContain("momentum");

    await today.showAll().click();
    await today.full().waitFor();
    const full = requested("/api/workbench/screen").filter(
      (r) => new URLSearchParams(r.query).get("full") === "1",
    );
    expect(full.map((r) => new URLSearchParams(r.query).get("filter"))).toEqual(["momentum"]);
    await today.fullSearch().fill(" 没有这个品种 ");
    await expect.poll(() => today.full().textContent()).toContain("没有匹配「 没有这个品种 」的行");
    await page.keyboard.press("Escape");
    await today.full().waitFor({ state: "detached" });
  });

  it("keeps the full list closed when its reply arrives after closing", async () => {
    await openToday();
    let answer: () => void = () => {};
    const held = new Promise<void>((done) => (answer = done));
    engine.on("GET", "/api/workbench/screen", async ({ query }) => {
      if (query.get("full") === "1") await held;
      return json({ filter_id: query.get("filter"), rows: [] });
    });
    await today.showAll().click();
    await today.full().waitFor();
    await page.getByTestId("screener.full.close").click();
    answer();
    await page.waitForTimeout(200);
    expect(await today.full().count()).toBe(0);
  });

  it("keeps a screener's rows through a failed read once the engine has answered", async () => {
    // The engine's rows must differ from the sample rows, or keeping them proves nothing.
    const real = { ...sampleScreenRows[0]!, symbol: "CN.REAL.x2612", name: "实盘行" };
    engine.on("GET", "/api/workbench/screen", ({ query }) =>
      json({ filter_id: query.get("filter"), rows: [real] }),
    );
    await openToday();
    await expect.poll(() => today.screenerRows().allTextContents()).toHaveLength(1);
    const good = await today.screenerRows().allTextContents();
    expect(good[0]).toContain("实盘行");
    expect(await page.getByTestId("today.screener.stale").count()).toBe(0);

    engine.on("GET", "/api/workbench/screen", () => json({ error: "boom" }, 500));
    await today.screenerTab("动量").click();
    await expect.poll(() => today.screenerTitle().textContent()).toBe("期货多空动量榜");
    await today.screenerTab("重点").click();
    await page.getByTestId("today.screener.stale").waitFor();
    expect(await today.screenerRows().allTextContents()).toEqual(good);
    expect(await page.getByTestId("today.screener.stale").textContent()).toMatch(
      /^刷新失败 · 显示的是 \d\d:\d\d 取到的数据$/,
    );
  });

  it("hands a screener row to the AI page", async () => {
    await openToday();
    await today.screenerRows().first().waitFor();
    await today.screenerRows().first().getByTestId("screener.deepDive").click();
    await expect
      .poll(() => page.evaluate(() => location.hash))
      .toMatch(/^#\/ai\?q=.+&scope=cross&ref=market%3A/);
  });

  it("opens the News hub from the news brief", async () => {
    await openToday();
    await today.openNews().click();
    await expect.poll(() => page.evaluate(() => location.hash)).toBe("#/news");
  });
});

// The brief's card loads the chat's code only once there is a brief to show: the run stored in
// the conversation and a run started from the card must show as they did with the chat at hand.
describe("the brief's run", () => {
  beforeEach(() => chat.reset());

  const runState = () => page.getByTestId("brief.run.state");
  const runAnswer = () => page.getByTestId("brief.run.answer");

  it("paints the page without the chat's code, which comes with the brief", async () => {
    let answer: () => void = () => {};
    const held = new Promise<void>((done) => (answer = done));
    const brief = { greeting: "", generated_at: null, items: [] };
    engine.on("GET", "/api/workbench/digest", async () => {
      await held;
      return json(brief);
    });
    const scripts = () =>
      page.evaluate(() =>
        performance.getEntriesByType("resource").flatMap((e) => {
          const file = e.name.split("/").pop() ?? "";
          return file.endsWith(".js") ? [file.replace(/-[\w-]+\.js$/, "")] : [];
        }),
      );
    await openToday();
    expect(await scripts()).not.toContain("chat");
    answer();
    await today.briefGreeting().waitFor();
    expect(await scripts()).toContain("chat");
  });

  it("shows today's run stored in the conversation when the page opens", async () => {
    const at = Math.floor(Date.now() / 1000) - 60;
    const message = (id: string, role: string, content: string) => ({
      id,
      role,
      content,
      refs: [],
      tool_calls: [],
      created_at: at,
    });
    const log = {
      v: 1,
      updated_at: at,
      tokens: {},
      messages: [
        message("u_1", "user", `${briefPromptPrefix}。\n1. 螺纹滞后`),
        message("a_1", "assistant", "螺纹已恢复，无需处理。"),
      ],
    };
    page = await openPage("#/", {
      storage: {
        "orvel.chat.session": "web-brief",
        "orvel.chat.log.web-brief": JSON.stringify(log),
      },
    });
    await runState().waitFor();
    expect(await runState().textContent()).toBe("处理完成");
    expect(await runAnswer().textContent()).toBe("螺纹已恢复，无需处理。");
    expect(await page.getByTestId("brief.strip").textContent()).toMatch(/^✓ 这一轮已处理/);
    expect(chat.openSockets()).toBe(0);
  });

  it("sends the urgent items to the chat and follows the run to its answer", async () => {
    const answer = "已逐条核实，无需处理。";
    // The engine takes a while to start its answer: the card must not call the run done before.
    let start = () => {};
    const started = new Promise<void>((done) => (start = done));
    chat.reply = (message) =>
      message.type === "chat"
        ? [{ until: started }, frames.routed(), ...frames.tokens(answer, 4), frames.done(answer)]
        : [];
    await openToday();
    await page.getByTestId("brief.send").click();
    expect(await runState().textContent()).toBe("AI 正在逐条处理…");
    start();
    await expect.poll(() => runState().textContent()).toBe("处理完成");
    expect(chat.questions()).toEqual([
      {
        type: "chat",
        text: expect.stringMatching(new RegExp(`^${briefPromptPrefix}`)),
        research: "cross",
      },
    ]);
    expect(await runAnswer().textContent()).toBe(answer);
    expect(await page.getByTestId("brief.send").textContent()).toBe("再处理一遍");
  });
});

describe("regenerating the brief", () => {
  const refresh = () => page.getByTestId("brief.refresh");

  /** Every text the status line shows from now on: it clears itself after a few seconds. */
  const recordStatuses = () =>
    page.evaluate(() => {
      const seen: string[] = [];
      Object.assign(window, { __statuses: seen });
      new MutationObserver(() => {
        const text = document.querySelector('[data-testid="brief.status"]')?.textContent;
        if (text && seen.at(-1) !== text) seen.push(text);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
  const statuses = () =>
    page.evaluate(() => (window as unknown as { __statuses: string[] }).__statuses);

  it.each([
    ["every read answers", false, [expect.stringMatching(/^已重新生成 · \d\d:\d\d:\d\d$/)]],
    ["the brief's read fails", true, []],
  ])("when %s, the status says so only then", async (_, fails, shown) => {
    await openToday();
    await today.briefGreeting().waitFor();
    await recordStatuses();
    if (fails) engine.on("GET", "/api/workbench/digest", () => json({ error: "boom" }, 500));
    await refresh().click();
    await expect.poll(() => requested("/api/workbench/digest").length).toBe(2);
    await expect.poll(() => refresh().textContent()).toBe("重新生成");
    expect(await statuses()).toEqual(shown);
    // What is on screen is the brief read before: the page says how old it is.
    expect(await page.getByTestId("today.stale").count()).toBe(fails ? 1 : 0);
  });
});

describe("daily-report export", () => {
  it("downloads the report in a plain browser", async () => {
    await openToday();
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      today.exportButton().click(),
    ]);
    const name = download.suggestedFilename();
    expect(name).toMatch(/^quenby-日报-\d{4}-\d{2}-\d{2}\.md$/);
    const text = await readFile(await download.path(), "utf8");
    expect(text.startsWith(`# Quenby 日报 · ${name.slice(10, 20)}\n\n> 生成于 `)).toBe(true);
    expect(await today.status().textContent()).toBe(`已开始下载 ${name}`);
  });

  it.each([
    [{ chosen: null, writeError: null }, "已取消导出", false],
    [{ chosen: "/home/u/日报.md", writeError: null }, "已保存到 /home/u/日报.md", true],
    [
      { chosen: "/ro/r.md", writeError: "写入 /ro/r.md 失败：Permission denied (os error 13)" },
      "导出失败：写入 /ro/r.md 失败：Permission denied (os error 13)",
      true,
    ],
  ])("inside the shell: %o shows %s", async (shell, status, writes) => {
    await openToday(shell);
    await today.exportButton().click();
    await expect.poll(() => today.status().textContent()).toBe(status);
    const calls = (await page.evaluate(
      () => (window as unknown as { __shellCalls: unknown[] }).__shellCalls,
    )) as {
      service: string | null;
      command: string;
      args: Record<string, unknown>;
    }[];
    const save = calls.find((c) => c.command === "save");
    expect(save?.args.options).toMatchObject({
      defaultPath: expect.stringMatching(/^quenby-日报-\d{4}-\d{2}-\d{2}\.md$/),
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    const write = calls.find((c) => c.command === "write_text_file");
    expect(write !== undefined).toBe(writes);
    if (write) expect(String(write.args.content)).toMatch(/^# Quenby 日报 · /);
  });
});
