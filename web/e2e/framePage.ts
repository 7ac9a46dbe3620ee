// Page objects of the main window's frame: sidebar, top bar, banner, login dialog and palette.
import type { Page } from "playwright-core";

export class Sidebar {
  constructor(private readonly page: Page) {}
  link = (id: "today" | "ai" | "trade" | "news" | "research") =>
    this.page.getByTestId(`sidebar.link.${id}`);
  user = () => this.page.getByTestId("sidebar.user");
  role = () => this.page.getByTestId("sidebar.role");
  settings = () => this.page.getByTestId("sidebar.settings");
}

export class TopBar {
  constructor(private readonly page: Page) {}
  title = () => this.page.getByTestId("topbar.title");
  question = () => this.page.getByTestId("topbar.question");
  paletteButton = () => this.page.getByTestId("topbar.paletteButton");
  session = () => this.page.getByTestId("topbar.session");
}

export class Banner {
  constructor(private readonly page: Page) {}
  root = () => this.page.getByTestId("banner");
  paths = () => this.page.getByTestId("banner.paths");
}

export class LoginDialog {
  constructor(private readonly page: Page) {}
  root = () => this.page.getByTestId("login");
  title = () => this.page.getByTestId("login.title");
  address = () => this.page.getByTestId("login.address");
  username = () => this.page.getByTestId("login.username");
  password = () => this.page.getByTestId("login.password");
  token = () => this.page.getByTestId("login.token");
  status = () => this.page.getByTestId("login.status");
  submit = () => this.page.getByTestId("login.submit");
  later = () => this.page.getByTestId("login.later");
  switchMode = () => this.page.getByTestId("login.switchMode");
  loopbackHint = () => this.page.getByTestId("login.loopbackHint");
  isOpen = () => this.root().isVisible();
}

export class Palette {
  constructor(private readonly page: Page) {}
  root = () => this.page.getByTestId("palette");
  search = () => this.page.getByTestId("palette.search");
  rows = () => this.page.getByTestId("palette.row");
  incomplete = () => this.page.getByTestId("palette.incomplete");
  ask = () => this.page.getByTestId("palette.ask");
  isOpen = () => this.root().isVisible();

  /** Waits until the four sources have answered (the AI row shows only then). */
  async settled(): Promise<void> {
    await this.page.locator('[data-testid="palette"][data-loading="false"]').waitFor();
  }

  titles = () => this.page.getByTestId("palette.row.title").allTextContents();
  groups = () =>
    this.page
      .getByTestId("palette.group")
      .evaluateAll((els) => els.map((e) => e.getAttribute("data-group")));
  /** Titles of one group's rows, in order. */
  groupTitles = (group: string) =>
    this.page
      .locator(`[data-testid="palette.group"][data-group="${group}"]`)
      .getByTestId("palette.row.title")
      .allTextContents();
}

/** The whole main window. */
export class Frame {
  readonly sidebar: Sidebar;
  readonly topBar: TopBar;
  readonly banner: Banner;
  readonly login: LoginDialog;
  readonly palette: Palette;

  constructor(readonly page: Page) {
    this.sidebar = new Sidebar(page);
    this.topBar = new TopBar(page);
    this.banner = new Banner(page);
    this.login = new LoginDialog(page);
    this.palette = new Palette(page);
  }

  hash = () => this.page.evaluate(() => location.hash);
  historyLength = () => this.page.evaluate(() => history.length);
  stored = (key: string) => this.page.evaluate((k) => localStorage.getItem(k), key);
  emit = (name: string) =>
    this.page.evaluate((n) => window.dispatchEvent(new CustomEvent(n)), name);
}
