import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";

import type { Prefs } from "../foundation/replies";
import { baseUser, ok, refuse, settle, stubEngine, type Answer } from "./testEngine";

const enginePrefs: Prefs = {
  alert_scope: "watched",
  alert_levels: ["high"],
  quiet_hours: { enabled: false, start: "22:00", end: "06:00" },
  quiet_allow: "high",
  badge_mode: "dot",
  order_amount: 50000,
  max_total_premium_pct: 0.3,
};

const trading = {
  enabled: true,
  config_amount: 20000,
  config_max_total_premium_pct: 0.25,
  order_amount: 50000,
  source: "prefs",
  premium_pct: 0.05,
  max_total_premium_pct: 0.3,
  premium_used: 12000,
  room: 8000,
  min_fill_ratio: 0.6,
};

async function mountPage(
  user: object,
  prefsAnswer: Answer,
  saveAnswer?: (body: unknown) => Answer | Promise<Answer>,
) {
  vi.resetModules();
  // The engine's copy: what a read hands back, replaced by what the engine answers a save with.
  let stored = enginePrefs;
  const engine = stubEngine({
    "GET /api/me": ok(user),
    "GET /api/workbench/prefs": () =>
      "network" in prefsAnswer ? prefsAnswer : ok({ prefs: stored, stored: true, trading }),
    "PUT /api/workbench/prefs": async (r) => {
      const answer = (await saveAnswer?.(r.body)) ?? ok({ prefs: r.body });
      if (!("network" in answer) && answer.status === 200) {
        stored = (answer.body as { prefs: Prefs }).prefs;
      }
      return answer;
    },
  });
  const { SettingsPage } = await import("./SettingsPage");
  render(<SettingsPage />);
  return {
    ...engine,
    /** Another device saves this copy. */
    saveElsewhere: (prefs: Prefs) => {
      stored = prefs;
    },
  };
}

/** The page is shown again, and reads the engine's copy anew. */
async function showAgain() {
  vi.spyOn(document, "visibilityState", "get").mockReturnValue("visible");
  await act(async () => {
    document.dispatchEvent(new Event("visibilitychange"));
    await settle();
  });
}

/** Presses 保存 on the bar of unsaved edits; hands back the bar. */
async function pressSave(): Promise<HTMLElement> {
  const bar = screen.getByTestId("settings.dirtyBar");
  await act(async () => {
    fireEvent.click(within(bar).getByText("保存"));
    await settle();
  });
  return bar;
}

const subtitle = () => screen.getByTestId("topbar").textContent ?? "";

// Transforming the page's modules is the file's setup, not a test's work: do it once here. Each
// test still evaluates them afresh after vi.resetModules().
beforeAll(async () => {
  await import("./SettingsPage");
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("SettingsPage preferences", () => {
  it("takes the engine's copy as a clean working copy and saves an edit", async () => {
    const engine = await mountPage(baseUser, ok());
    // Opens on "提醒", not the first item.
    await screen.findByText("未读算哪些");
    expect(screen.queryByTestId("settings.dirtyBar")).toBeNull();
    expect(subtitle()).toContain("提醒存引擎 · 连接存本机");
    // The only chosen level cannot be switched off.
    const high = screen.getByRole("button", { name: "高" }) as HTMLButtonElement;
    expect(high.disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "低" }));
    expect(high.disabled).toBe(false);
    expect(subtitle()).toContain("有未保存的改动");
    await pressSave();
    const [put] = engine.to("PUT", "/api/workbench/prefs");
    expect((put?.body as Prefs).alert_levels).toEqual(["high", "low"]);
    await waitFor(() => expect(screen.queryByTestId("settings.dirtyBar")).toBeNull());
    expect(subtitle()).toContain("已保存 · 手机端同步生效");
  });

  it("editing a value back makes the page clean again", async () => {
    await mountPage(baseUser, ok());
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "显示条数" }));
    expect(screen.getByTestId("settings.dirtyBar")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "只显示圆点" }));
    expect(screen.queryByTestId("settings.dirtyBar")).toBeNull();
  });

  it("switches the quiet hours with a click on the row's title", async () => {
    await mountPage(baseUser, ok());
    await screen.findByText("未读算哪些");
    const quiet = screen.getByRole("button", { name: "静默时段" });
    expect(quiet.getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(screen.getByText("启用"));
    expect(quiet.getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("22:00 – 06:00")).toBeTruthy();
  });

  it("keeps the edit and shows the error when the save fails; 放弃 restores", async () => {
    await mountPage(baseUser, ok(), () => refuse(500));
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "全部预警" }));
    const bar = await pressSave();
    expect(bar.textContent).toContain("没存上 —— 引擎没响应，改动还在，可以再试一次");
    expect(screen.getByText("所有品种都算进未读")).toBeTruthy();
    fireEvent.click(within(bar).getByText("放弃"));
    expect(screen.queryByTestId("settings.dirtyBar")).toBeNull();
    expect(screen.getByText("引擎此刻在盯的那些")).toBeTruthy();
  });

  it("offers no 放弃 while a save is on its way, so the page never shows the edit as undone", async () => {
    let answer: (a: Answer) => void = () => {};
    await mountPage(baseUser, ok(), () => new Promise<Answer>((done) => (answer = done)));
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "全部预警" }));
    const bar = await pressSave();
    expect(within(bar).getByText("保存中…")).toBeTruthy();
    fireEvent.click(within(bar).getByText("放弃"));
    await act(async () => {
      answer(ok({ prefs: { ...enginePrefs, alert_scope: "all" } }));
      await settle();
    });
    // The engine stored the edit: the page shows it, clean.
    await waitFor(() => expect(screen.queryByTestId("settings.dirtyBar")).toBeNull());
    expect(screen.getByText("所有品种都算进未读")).toBeTruthy();
  });

  it("follows another device's change in the fields left alone, so a save does not send it back", async () => {
    const engine = await mountPage(baseUser, ok());
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "显示条数" }));
    // The phone widens the scope meanwhile; the page reads it when it is shown again.
    engine.saveElsewhere({ ...enginePrefs, alert_scope: "all" });
    await showAgain();
    expect(screen.getByText("所有品种都算进未读")).toBeTruthy();
    await pressSave();
    const [put] = engine.to("PUT", "/api/workbench/prefs");
    expect(put?.body).toMatchObject({ alert_scope: "all", badge_mode: "unread" });
    await waitFor(() => expect(screen.queryByTestId("settings.dirtyBar")).toBeNull());
  });

  it("follows another device's change in a field edited and set back, and stays clean", async () => {
    const engine = await mountPage(baseUser, ok());
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "显示条数" }));
    fireEvent.click(screen.getByRole("button", { name: "只显示圆点" }));
    engine.saveElsewhere({ ...enginePrefs, badge_mode: "off" });
    await showAgain();
    expect(screen.getByRole("button", { name: "不显示" }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    expect(screen.queryByTestId("settings.dirtyBar")).toBeNull();
    expect(subtitle()).not.toContain("有未保存的改动");
  });

  it("follows another device's quiet-hours start while keeping the switch the user turned on", async () => {
    const engine = await mountPage(baseUser, ok());
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByText("启用"));
    engine.saveElsewhere({
      ...enginePrefs,
      quiet_hours: { ...enginePrefs.quiet_hours, start: "21:00" },
    });
    await showAgain();
    expect(screen.getByText("21:00 – 06:00")).toBeTruthy();
    await pressSave();
    const [put] = engine.to("PUT", "/api/workbench/prefs");
    expect((put?.body as Prefs).quiet_hours).toEqual({
      enabled: true,
      start: "21:00",
      end: "06:00",
    });
  });

  it("keeps an edit made while a save is on its way, even one back to the engine's value", async () => {
    let answer: (a: Answer) => void = () => {};
    await mountPage(baseUser, ok(), () => new Promise<Answer>((done) => (answer = done)));
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "全部预警" }));
    await pressSave();
    fireEvent.click(screen.getByRole("button", { name: "只看重点品种" }));
    await act(async () => {
      answer(ok({ prefs: { ...enginePrefs, alert_scope: "all" } }));
      await settle();
    });
    expect(screen.getByText("引擎此刻在盯的那些")).toBeTruthy();
    expect(screen.getByTestId("settings.dirtyBar")).toBeTruthy();
  });

  it("stays unsaved with the edit when the engine answers a save with a copy that lacks it", async () => {
    // The engine takes the write but keeps its copy as it was.
    await mountPage(baseUser, ok(), () => ok({ prefs: enginePrefs }));
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByRole("button", { name: "全部预警" }));
    await pressSave();
    expect(screen.getByText("所有品种都算进未读")).toBeTruthy();
    expect(screen.getByTestId("settings.dirtyBar")).toBeTruthy();
    expect(subtitle()).toContain("有未保存的改动");
  });

  it("shows only the notice while the engine's preferences were never read", async () => {
    await mountPage(baseUser, { network: true });
    expect(
      await screen.findByText("没读到引擎上的设置，下面是默认值 —— 可能不是你设过的那份。"),
    ).toBeTruthy();
    expect(screen.queryByText("未读算哪些")).toBeNull();
  });

  it("filters the amount and cap fields and shows the sizing in force", async () => {
    await mountPage(
      { ...baseUser, is_admin: false, perms: { ...baseUser.perms, capital: 0 } },
      ok(),
    );
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByTestId("settings.nav.trade"));
    const amount = (await screen.findByLabelText("单笔开仓金额")) as HTMLInputElement;
    expect(amount.value).toBe("50000");
    await waitFor(() =>
      expect(screen.getByTestId("settings.sizingNow").textContent).toContain("¥50,000"),
    );
    expect(screen.getByTestId("settings.sizingNow").textContent).toContain("（设置页里这个数）");
    fireEvent.change(amount, { target: { value: "12a,3 4" } });
    expect(amount.value).toBe("1234");
    fireEvent.change(amount, { target: { value: "123456789012" } });
    expect(amount.value).toBe("12345678901");
    fireEvent.change(amount, { target: { value: "" } });
    expect(amount.placeholder).toBe("跟随配置（20,000）");
    const cap = screen.getByLabelText("总上限") as HTMLInputElement;
    fireEvent.change(cap, { target: { value: "7" } });
    fireEvent.change(cap, { target: { value: "789" } });
    expect(cap.value).toBe("78");
    fireEvent.click(screen.getByRole("button", { name: "5 万" }));
    expect(amount.value).toBe("50000");
    expect(screen.queryByText("我的账本本金")).toBeNull();
  });

  it("leaves the amount and cap fields empty for values no field can show, and saves them back as sent", async () => {
    const engine = await mountPage(baseUser, ok());
    await screen.findByText("未读算哪些");
    engine.saveElsewhere({ ...enginePrefs, order_amount: 1e21, max_total_premium_pct: 1e19 });
    await showAgain();
    fireEvent.click(screen.getByTestId("settings.nav.trade"));
    const amount = (await screen.findByLabelText("单笔开仓金额")) as HTMLInputElement;
    expect(amount.value).toBe("");
    expect((screen.getByLabelText("总上限") as HTMLInputElement).value).toBe("");
    fireEvent.click(screen.getByTestId("settings.nav.alert"));
    fireEvent.click(await screen.findByRole("button", { name: "显示条数" }));
    await pressSave();
    const [put] = engine.to("PUT", "/api/workbench/prefs");
    expect(put?.body).toMatchObject({ order_amount: 1e21, max_total_premium_pct: 1e19 });
  });

  it.each([
    ["unreachable", { network: true } as const],
    ["refused", refuse(503)],
  ])("keeps the sizing in force when a later read of it fails (%s)", async (_, failure) => {
    vi.resetModules();
    let failing = false;
    stubEngine({
      "GET /api/me": ok({ ...baseUser, is_admin: false, perms: { ...baseUser.perms, capital: 0 } }),
      "GET /api/workbench/prefs": () =>
        failing ? failure : ok({ prefs: enginePrefs, stored: true, trading }),
    });
    const { SettingsPage } = await import("./SettingsPage");
    render(<SettingsPage />);
    await screen.findByText("未读算哪些");
    fireEvent.click(screen.getByTestId("settings.nav.trade"));
    const now = () => screen.getByTestId("settings.sizingNow").textContent;
    await waitFor(() => expect(now()).toContain("¥50,000"));
    failing = true;
    await act(async () => {
      fireEvent.click(screen.getByTestId("settings.nav.alert"));
      await settle();
      fireEvent.click(screen.getByTestId("settings.nav.trade"));
      await settle();
    });
    expect(now()).toContain("¥50,000");
    expect(now()).toContain("（设置页里这个数）");
    expect(screen.getByText("留空 = 跟随 config/trading.yaml 里的配置数")).toBeTruthy();
    expect(screen.queryByText("引擎没有接账本（只读模式），改了也不会生效")).toBeNull();
  });

  it.each([
    ["a member", { ...baseUser, is_admin: false }, 5],
    ["an administrator", baseUser, 6],
  ])("lists the sections of %s", async (_, user, count) => {
    await mountPage(user, ok());
    await screen.findByText("未读算哪些");
    await waitFor(() =>
      expect(screen.getByRole("navigation", { name: "设置分区" }).children).toHaveLength(count),
    );
  });
});
