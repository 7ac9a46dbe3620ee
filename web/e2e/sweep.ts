// A walk through every page and the positions window against an engine whose every read comes
// back wrong in one of the ways of the hostile variants: no page may fail, nothing may throw
// uncaught, and the frame (sidebar, top bar, question field, palette key) must lead from each
// page to every other. Each variant file runs it for a few variants, so that files run side by
// side.
import type { Page } from "playwright-core";
import type { HostileVariant } from "./fakeEngine/hostile";
import { Frame } from "./framePage";
import type { Desk } from "./harness";

export interface SweptRoute {
  path: string;
  title: string;
  link: "today" | "ai" | "trade" | "news" | "research" | null;
  /** Alt with this digit opens the route, for when its sidebar link is not shown. */
  digit: string | null;
}

export const routes: readonly SweptRoute[] = [
  { path: "/", title: "今日", link: "today", digit: "1" },
  { path: "/ai", title: "AI 对话", link: "ai", digit: "2" },
  { path: "/trade", title: "交易台", link: "trade", digit: "3" },
  { path: "/news", title: "资讯中枢", link: "news", digit: "4" },
  { path: "/research", title: "研究台", link: "research", digit: "5" },
  { path: "/settings", title: "设置", link: null, digit: null },
];

/** Each route once, each reached from the one before, and back to the first. */
export const tour = [...routes.keys(), 0];

/** Waits until the page has stopped asking the engine for a moment (bounded: pages poll). */
async function settle(desk: Desk, page: Page): Promise<void> {
  const began = Date.now();
  let count = -1;
  let quietSince = Date.now();
  while (Date.now() - began < 3000) {
    if (desk.engine.requests.length !== count) {
      count = desk.engine.requests.length;
      quietSince = Date.now();
    } else if (Date.now() - quietSince >= 300) {
      break;
    }
    await page.waitForTimeout(100);
  }
  // One more frame, so that a chart fed in the last reply has painted.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(null))));
}

export class Sweep {
  readonly errors: string[] = [];
  frame!: Frame;
  private readonly checked = new Set<string>();

  constructor(
    private readonly desk: Desk,
    readonly variant: HostileVariant,
  ) {}

  async open(route: string): Promise<Page> {
    const page = await this.desk.openPage(route, {
      prepare: (p) => p.on("pageerror", (e) => this.errors.push(`${e.name}: ${e.message}`)),
    });
    this.frame = new Frame(page);
    return page;
  }

  get page(): Page {
    return this.frame.page;
  }

  private where = (route: SweptRoute) => `${this.variant} at ${route.path}`;

  /** A read that cannot be trusted may bring the login dialog up; a user puts it off. */
  private async dismissLogin(): Promise<void> {
    if (await this.frame.login.isOpen()) await this.frame.login.later().click();
  }

  /** What went wrong where, gathered over the whole tour so that one run shows every fault. */
  readonly problems: string[] = [];

  async checkHealthy(route: SweptRoute): Promise<void> {
    await settle(this.desk, this.page);
    await this.dismissLogin();
    const at = this.where(route);
    const failed = await this.page
      .getByTestId("page.error")
      .evaluateAll((els) => els.map((e) => e.querySelector(".mono")?.textContent ?? ""));
    for (const message of failed) this.problems.push(`${at}: page failed: ${message}`);
    const parts = await this.page
      .getByTestId("frame.error")
      .evaluateAll((els) => els.map((e) => e.getAttribute("data-part")));
    for (const part of parts) this.problems.push(`${at}: ${part} failed`);
    for (const error of this.errors.splice(0)) this.problems.push(`${at}: uncaught ${error}`);
  }

  async arrive(route: SweptRoute): Promise<void> {
    await expect
      .poll(() => this.frame.topBar.title().textContent(), { timeout: 8000 })
      .toBe(route.title);
    expect(await this.frame.hash()).toBe(`#${route.path}`);
    await this.checkHealthy(route);
    if (this.checked.has(route.path)) return;
    this.checked.add(route.path);
    await this.visitViews(route);
    await this.expectFrameUsable(route);
  }

  /** Every tab and section of the page, each read by the engine's hostile replies too. */
  private async visitViews(route: SweptRoute): Promise<void> {
    const views = this.page
      .getByTestId("page")
      .locator('[role="tab"]:visible, [data-testid^="settings.nav."]:visible');
    const count = Math.min(await views.count(), 16);
    for (let i = 0; i < count; i++) {
      const view = views.nth(i);
      if (!(await view.isVisible())) continue;
      const name = (await view.textContent())?.trim() ?? String(i);
      await view.click();
      await this.checkHealthy({ ...route, path: `${route.path} › ${name}` });
    }
  }

  private async expectFrameUsable(route: SweptRoute): Promise<void> {
    const { sidebar, topBar, palette } = this.frame;
    // The tour follows one link out of each page; the others must be there to follow too.
    const links = await this.page
      .locator('[data-testid^="sidebar.link."]')
      .evaluateAll((els) => els.map((e) => e.getAttribute("href")));
    const reachable = routes.filter((r) => r.link && (r.link !== "ai" || links.includes("#/ai")));
    expect(links, this.where(route)).toEqual(reachable.map((r) => `#${r.path}`));
    expect(await sidebar.settings().isVisible(), this.where(route)).toBe(true);

    // A page still loading swaps its top bar for the real one, which starts empty: type again.
    await expect
      .poll(async () => {
        await topBar.question().fill("原油怎么看");
        return topBar.question().inputValue();
      })
      .toBe("原油怎么看");
    await topBar.question().press("Escape");
    expect(await topBar.question().inputValue()).toBe("");

    await this.page.keyboard.press("Control+k");
    const failed = this.page.getByTestId("palette.failed");
    await palette.root().or(failed).waitFor({ timeout: 5000 });
    if (await palette.isOpen()) await palette.settled();
    await this.checkHealthy(route);
    await this.page.keyboard.press("Escape");
    await palette.root().or(failed).waitFor({ state: "detached", timeout: 5000 });
  }

  async go(route: SweptRoute): Promise<void> {
    const { sidebar } = this.frame;
    // Keys never navigate from a field: leave whatever field holds the focus.
    await this.page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    if (route.link && (await sidebar.link(route.link).isVisible())) {
      await sidebar.link(route.link).click();
    } else if (route.digit) {
      await this.page.keyboard.press(`Alt+${route.digit}`);
    } else {
      await sidebar.settings().click();
    }
    await this.arrive(route);
  }
}

/** The tour for each variant, and the positions window on its own, each as a test. */
export function sweepVariants(desk: Desk, variants: readonly HostileVariant[]): void {
  it.each(variants)(
    "%s: each page and its views open, and its frame works and leads on",
    async (variant) => {
      desk.engine.faults.hostile = variant;
      const sweep = new Sweep(desk, variant);
      const first = routes[tour[0]!]!;
      await sweep.open(`#${first.path}`);
      await sweep.arrive(first);
      for (const index of tour.slice(1)) await sweep.go(routes[index]!);
      expect(sweep.problems).toEqual([]);
    },
    300_000,
  );

  it.each(variants)(
    "%s: the positions window opens",
    async (variant) => {
      desk.engine.faults.hostile = variant;
      const sweep = new Sweep(desk, variant);
      const page = await sweep.open("#/positions-mini");
      await page.locator("#root > *").first().waitFor();
      await sweep.checkHealthy({ path: "/positions-mini", title: "", link: null, digit: null });
      expect(sweep.problems).toEqual([]);
    },
    60_000,
  );
}
