import type { Page } from "playwright-core";
import { json } from "./fakeEngine/server";
import { useDesk } from "./harness";

const { engine, openPage } = await useDesk();
let page: Page;
let news: NewsPage;

class NewsPage {
  constructor(private readonly page: Page) {}
  title = () => this.page.getByTestId("topbar.title");
  root = () => this.page.getByTestId("news");
  box = (label: string) => this.page.getByRole("checkbox", { name: label, exact: true });
  markAll = () => this.page.getByTestId("news.markAll");
  clusters = () => this.page.getByTestId("news.cluster");
  items = () => this.page.getByTestId("news.item");
  band = () => this.page.getByTestId("news.band");
  calendar = () => this.page.getByTestId("news.calendar");
  pill = (text: string) => this.page.getByTestId("news.pill").filter({ hasText: text });
  subtitle = () => this.page.getByTestId("topbar").locator("h1 + div");
}

async function openNews() {
  page = await openPage("#/news");
  news = new NewsPage(page);
  await news.root().waitFor();
  await news.calendar().getByText("财经日历").waitFor();
}

const requested = (path: string, method = "GET") =>
  engine.requests.filter((r) => r.path === path && r.method === method);

const bodyOf = (request: { body: string } | undefined): unknown =>
  JSON.parse(request?.body ?? "null");

describe("News hub", () => {
  it("reads digest, subscriptions and calendar in turn and shows them", async () => {
    await openNews();
    expect(await news.title().textContent()).toBe("资讯中枢");
    expect(await news.subtitle().textContent()).toMatch(
      /^按类别归类 · 未读 \d+ · \d+\/\d+ 源正常 · 本轮 \d+ 条$/,
    );
    expect(await news.clusters().count()).toBeGreaterThan(0);
    expect(await news.calendar().textContent()).toContain("EIA 原油库存");
    const order = engine.requests
      .filter((r) => r.method === "GET")
      .map((r) => r.path)
      .filter((p) => p.startsWith("/api/workbench/news/"));
    expect(order.slice(0, 3)).toEqual([
      "/api/workbench/news/digest",
      "/api/workbench/news/subscriptions",
      "/api/workbench/news/events",
    ]);
  });

  it("toggles a subscription and reads the digest again", async () => {
    await openNews();
    await news.box("金十数据").click();
    await expect
      .poll(() => requested("/api/workbench/news/subscriptions/toggle", "POST").length)
      .toBe(1);
    expect(bodyOf(requested("/api/workbench/news/subscriptions/toggle", "POST")[0])).toEqual({
      id: "channel:jin10",
      enabled: false,
    });
    await expect.poll(() => requested("/api/workbench/news/digest").length).toBe(2);
    expect(await news.box("金十数据").getAttribute("aria-checked")).toBe("false");
  });

  it("puts the box back when the engine refuses the toggle", async () => {
    engine.on("POST", "/api/workbench/news/subscriptions/toggle", () => json({ error: "no" }, 500));
    await openNews();
    await news.box("金十数据").click();
    await expect
      .poll(() => requested("/api/workbench/news/subscriptions/toggle", "POST").length)
      .toBe(1);
    await expect.poll(() => news.box("金十数据").getAttribute("aria-checked")).toBe("true");
    expect(requested("/api/workbench/news/digest").length).toBe(1);
  });

  it("marks all read and reloads digest and subscriptions", async () => {
    await openNews();
    await news.markAll().click();
    await expect.poll(() => requested("/api/workbench/news/read", "POST").length).toBe(1);
    expect(bodyOf(requested("/api/workbench/news/read", "POST")[0])).toEqual({ all: true });
    await expect.poll(() => requested("/api/workbench/news/subscriptions").length).toBe(2);
    expect(requested("/api/workbench/news/digest").length).toBe(2);
  });

  it("filters the clusters by category", async () => {
    await openNews();
    const all = await news.clusters().count();
    await news.pill("科技").click();
    await expect.poll(() => news.clusters().count()).toBe(1);
    await news.pill("全部").click();
    await expect.poll(() => news.clusters().count()).toBe(all);
  });

  it("opens the AI page about an article", async () => {
    await openNews();
    await news.items().first().click();
    await expect
      .poll(() => page.evaluate(() => location.hash))
      .toMatch(/^#\/ai\?q=.+&scope=cross&auto=1&ref=news%3A/);
  });

  it("shows a failed source in the band", async () => {
    engine.on("GET", "/api/workbench/news/digest", () =>
      json({
        clusters: [],
        hotspots: [],
        keyword_hits: [],
        read_later: [],
        generated_at: 0,
        sources: [
          {
            source: "a",
            label: "财联社",
            ok: false,
            stale: false,
            fetched: 0,
            fresh: 0,
            duration_ms: 320,
            error: "HTTP 503",
            fail_streak: 3,
          },
          {
            source: "b",
            label: "金十",
            ok: true,
            stale: false,
            fetched: 12,
            fresh: 0,
            duration_ms: 5000,
            error: null,
            fail_streak: 0,
          },
        ],
      }),
    );
    await openNews();
    const band = await news.band().textContent();
    expect(band).toContain("1 个源失败");
    expect(band).toContain("连续 3 轮");
    expect(band).toContain("HTTP 503");
    expect(band).toContain("耗时 320ms–5.0s");
    expect(band).toContain("无新增");
  });

  it("pages two clusters in turn on a slow engine without repeating an item", async () => {
    const article = (category: string, i: number) => ({
      id: `${category}-${i}`,
      title: `${category} 第 ${i} 条`,
      source: "jin10",
      channel: "",
      category,
      published_at: 0,
      body: "",
    });
    const cluster = (category: string, label: string) => ({
      category,
      label,
      relevance: "与你的持仓有关",
      relevance_kind: "rule",
      unread: 0,
      items: Array.from({ length: 12 }, (_, i) => article(category, i)),
      total: 100,
    });
    engine.on("GET", "/api/workbench/news/digest", () =>
      json({
        clusters: [cluster("energy", "能源"), cluster("metals", "金属")],
        hotspots: [],
        keyword_hits: [],
        read_later: [],
        sources: [],
        generated_at: 0,
      }),
    );
    engine.on("GET", "/api/workbench/news/cluster", ({ query }) => {
      const category = query.get("category") ?? "";
      const offset = Number(query.get("offset"));
      const limit = Number(query.get("limit"));
      const end = Math.min(100, offset + limit);
      const items = Array.from({ length: Math.max(0, end - offset) }, (_, i) =>
        article(category, offset + i),
      );
      return json({ category, total: 100, offset, limit, items });
    });
    await openNews();
    const [energy, metals] = [news.clusters().nth(0), news.clusters().nth(1)];
    const more = (card: typeof energy) => card.getByTestId("news.cluster.more");

    engine.faults.slow = 1500;
    await more(energy).click();
    await more(metals).click();
    // The first cluster's page is still on its way: a second click must not ask for it again.
    await more(energy).click();
    const settled = { timeout: 10_000 };
    await expect
      .poll(() => energy.getByTestId("news.cluster.count").textContent(), settled)
      .toBe("92 / 100 条");
    await expect
      .poll(() => metals.getByTestId("news.cluster.count").textContent(), settled)
      .toBe("52 / 100 条");
    expect(await more(energy).textContent()).toBe("展开更多（还有 8 条）");
    expect(await more(metals).textContent()).toBe("展开更多（还有 48 条）");
    for (const card of [energy, metals]) {
      const titles = await card.getByTestId("news.item.title").allTextContents();
      expect(new Set(titles).size).toBe(titles.length);
    }
    const offsets = requested("/api/workbench/news/cluster").map((r) => r.query);
    expect(offsets).toEqual([
      "category=energy&offset=12&limit=40",
      "category=metals&offset=12&limit=40",
      "category=energy&offset=52&limit=40",
    ]);
  });
});
