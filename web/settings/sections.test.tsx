import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";

import {
  baseUser,
  noContent,
  ok,
  refuse,
  settle,
  stubEngine,
  type Answer,
  type Route,
} from "./testEngine";

const health = { live: true, healthy: true, started_at: 0, now_ts: 0, feeds: [], symbols: [] };

async function mountSection(
  id: "storage" | "conn" | "misc",
  routes: Record<string, Route | Answer>,
  user: object = baseUser,
) {
  vi.resetModules();
  const engine = stubEngine({
    "GET /api/me": ok(user),
    "GET /api/workbench/prefs": { network: true },
    "GET /api/health": ok(health),
    "GET /api/workbench/engine": ok({ alive: true, enabled_rules: 3, silent_rules: [] }),
    ...routes,
  });
  const { SettingsPage } = await import("./SettingsPage");
  render(<SettingsPage />);
  fireEvent.click(await screen.findByTestId(`settings.nav.${id}`));
  return engine;
}

// Transforming the page's modules is the file's setup, not a test's work: do it once here. Each
// test still evaluates them afresh after vi.resetModules().
beforeAll(async () => {
  await import("./SettingsPage");
});
beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

const click = async (el: HTMLElement) =>
  act(async () => {
    fireEvent.click(el);
    await settle();
  });

describe("connection section", () => {
  it("stores the typed address and token, then tests them", async () => {
    const engine = await mountSection("conn", { "GET /api/meta": refuse(500) });
    await screen.findByText("实时引擎");
    fireEvent.change(screen.getByLabelText("引擎地址"), { target: { value: "127.0.0.1:9/" } });
    const token = screen.getByLabelText("访问凭据") as HTMLInputElement;
    expect(token.type).toBe("password");
    fireEvent.change(token, { target: { value: " t1 " } });
    await click(screen.getByText("保存并测试"));
    expect(localStorage.getItem("desk.apiBase")).toBe("http://127.0.0.1:9");
    expect(localStorage.getItem("desk.token")).toBe("t1");
    expect(screen.getByTestId("conn.result").textContent).toBe("连接正常，凭据有效");
    expect(engine.sent.at(-1)?.url).toBe("http://127.0.0.1:9/api/meta");
  });

  it("fails on a refused token and removes the address when the field is emptied", async () => {
    localStorage.setItem("desk.apiBase", "http://old.example");
    await mountSection("conn", { "GET /api/meta": refuse(401) });
    fireEvent.change(screen.getByLabelText("引擎地址"), { target: { value: "" } });
    await click(screen.getByText("保存并测试"));
    expect(localStorage.getItem("desk.apiBase")).toBeNull();
    expect(screen.getByTestId("conn.result").textContent).toBe(
      "连接失败 —— 检查地址是否可达、凭据是否正确",
    );
  });

  it("keeps the stored token when the engine refuses the new one, and says so", async () => {
    localStorage.setItem("desk.token", "good");
    await mountSection("conn", { "GET /api/meta": refuse(401) });
    fireEvent.change(screen.getByLabelText("访问凭据"), { target: { value: "wrong" } });
    await click(screen.getByText("保存并测试"));
    expect(localStorage.getItem("desk.token")).toBe("good");
    expect(screen.getByTestId("conn.result").textContent).toBe(
      "连接失败 —— 检查地址是否可达、凭据是否正确。新凭据没有保存，仍在用原来的",
    );
  });

  it.each(["ftp://engine.example", "file:///etc", "javascript:alert(1)//x"])(
    "refuses the address %j without storing or sending anything",
    async (address) => {
      localStorage.setItem("desk.apiBase", "http://old.example");
      const engine = await mountSection("conn", {});
      // The run-mode reads go out first; only what the test button sends is counted.
      await screen.findByText("实时引擎", {}, { timeout: 10_000 });
      const before = engine.sent.length;
      fireEvent.change(screen.getByLabelText("引擎地址"), { target: { value: address } });
      await click(screen.getByText("保存并测试"));
      expect(localStorage.getItem("desk.apiBase")).toBe("http://old.example");
      expect(engine.sent.length).toBe(before);
      expect(screen.getByTestId("conn.result").textContent).toBe(
        "引擎地址只能以 http:// 或 https:// 开头，没有保存",
      );
    },
  );

  // The dialog logs in at another address; a field follows what it stores unless it holds text
  // the user typed. Text already stored counts as the stored value, however it was typed.
  it.each([
    ["访问凭据", "untouched", null, false, "dialog-token"],
    ["访问凭据", "holding typed text", "mine", false, "mine"],
    ["访问凭据", "holding a token stored with spaces around it", " t1 ", true, "dialog-token"],
    ["引擎地址", "untouched", null, false, "http://new.example"],
    ["引擎地址", "holding typed text", "http://mine.example", false, "http://mine.example"],
    ["引擎地址", "holding an address stored as typed", "127.0.0.1:9/", true, "http://new.example"],
  ])(
    "%s %s (typed %j, stored first: %s) shows %j after a login through the dialog",
    async (label, _, typed, saved, want) => {
      localStorage.setItem("desk.apiBase", "http://old.example");
      localStorage.setItem("desk.token", "old-token");
      await mountSection("conn", {
        "GET /api/health": ok({ ...health, auth: { password: true, token: true } }),
        "POST /api/login": ok({ token: "dialog-token" }),
        // The dialog's token is refused: the dialog stays open and does not reload the page
        // under the test. Any other is taken.
        "GET /api/meta": (r) =>
          r.headers.Authorization === "Bearer dialog-token" ? refuse(401) : ok({}),
      });
      const { LoginDialog } = await import("../foundation/layout/LoginDialog");
      render(<LoginDialog />);
      const field = screen.getByLabelText(label) as HTMLInputElement;
      if (typed !== null) fireEvent.change(field, { target: { value: typed } });
      if (saved) {
        await click(screen.getByText("保存并测试"));
        expect(screen.getByTestId("conn.result").textContent).toBe("连接正常，凭据有效");
      }
      fireEvent.click(screen.getByText("用账号密码重新登录"));
      fireEvent.change(screen.getByTestId("login.address"), {
        target: { value: "http://new.example" },
      });
      fireEvent.change(screen.getByTestId("login.password"), { target: { value: "pw" } });
      await click(screen.getByTestId("login.submit"));
      await waitFor(() => expect(localStorage.getItem("desk.token")).toBe("dialog-token"));
      expect(localStorage.getItem("desk.apiBase")).toBe("http://new.example");
      expect(field.value).toBe(want);
    },
  );

  it("asks for the login dialog", async () => {
    await mountSection("conn", {});
    const seen = vi.fn();
    window.addEventListener("desk:show-login", seen);
    fireEvent.click(screen.getByText("用账号密码重新登录"));
    window.removeEventListener("desk:show-login", seen);
    expect(seen).toHaveBeenCalledTimes(1);
  });
});

describe("password card", () => {
  const fill = (current: string, next: string, again: string) => {
    fireEvent.change(screen.getByLabelText("当前密码"), { target: { value: current } });
    fireEvent.change(screen.getByLabelText("新密码"), { target: { value: next } });
    fireEvent.change(screen.getByLabelText("再输一次"), { target: { value: again } });
  };

  it("refuses a five-character password without a request", async () => {
    const engine = await mountSection("misc", {});
    fill("old-pass", "12345", "12345");
    await click(screen.getByText("保存新密码"));
    expect(screen.getByTestId("password.error").textContent).toBe("新密码至少 6 位");
    expect(engine.to("POST", "/api/me/password")).toEqual([]);
  });

  it("stores the new token and empties the fields", async () => {
    const engine = await mountSection("misc", {
      "POST /api/me/password": ok({ ok: true, token: "fresh-token" }),
    });
    fill("old-pass", "123456", "123456");
    await click(screen.getByText("保存新密码"));
    expect(engine.to("POST", "/api/me/password")[0]?.body).toEqual({
      old_password: "old-pass",
      new_password: "123456",
    });
    expect(localStorage.getItem("desk.token")).toBe("fresh-token");
    expect(screen.getByTestId("password.success").textContent).toBe(
      "已改好，这台设备不用重登；其它设备需要重新登录",
    );
    expect((screen.getByLabelText("当前密码") as HTMLInputElement).value).toBe("");
  });

  it("hands the new token to the connection section, so its test does not fail on the void one", async () => {
    localStorage.setItem("desk.token", "old-token");
    await mountSection("misc", {
      "POST /api/me/password": ok({ ok: true, token: "fresh-token" }),
      "GET /api/meta": (r) =>
        r.headers.Authorization === "Bearer fresh-token" ? ok({ symbols: [] }) : refuse(401),
    });
    fill("old-pass", "123456", "123456");
    await click(screen.getByText("保存新密码"));
    fireEvent.click(screen.getByTestId("settings.nav.conn"));
    await click(screen.getByText("保存并测试"));
    expect(screen.getByTestId("conn.result").textContent).toBe("连接正常，凭据有效");
    expect(localStorage.getItem("desk.token")).toBe("fresh-token");
  });

  it.each<[string, Answer, string]>([
    ["400", refuse(400), "旧密码不对，或新密码不合规（至少 6 位、不能和旧的一样）"],
    ["429", refuse(429), "试错太多次了，过几分钟再试"],
    ["an answer without a token", ok({ ok: true }), "没改成 —— 引擎没响应，稍后再试"],
    ["no answer", { network: true }, "没改成 —— 引擎没响应，稍后再试"],
  ])("tells %s apart and keeps the fields", async (_, answer, text) => {
    await mountSection("misc", { "POST /api/me/password": answer });
    fill("old-pass", "123456", "123456");
    await click(screen.getByText("保存新密码"));
    expect(screen.getByTestId("password.error").textContent).toBe(text);
    expect((screen.getByLabelText("新密码") as HTMLInputElement).value).toBe("123456");
  });

  it("is absent for the offline user", async () => {
    await mountSection("misc", { "GET /api/me": { network: true } });
    await screen.findByText("快捷键");
    await waitFor(() => expect(screen.queryByText("我的登录密码")).toBeNull());
  });
});

describe("storage section", () => {
  const usage = { signals: { total: 40, read: 12 }, chat_sessions: 2, prefs_stored: false };

  it("counts and clears the local chat text", async () => {
    localStorage.setItem("desk.token", "kept");
    const { chatLogKey } = await import("../foundation/chat/chatLog");
    // Two logs of (17 + 495) UTF-16 units each: 2048 bytes.
    localStorage.setItem(chatLogKey("s1"), "x".repeat(495));
    localStorage.setItem(chatLogKey("s2"), "x".repeat(495));
    await mountSection("storage", { "GET /api/workbench/storage": ok(usage) });
    expect(await screen.findByText("40 条 · 已读 12")).toBeTruthy();
    expect(screen.getByText("2 KB · 2 条会话")).toBeTruthy();
    fireEvent.click(screen.getByText("清空本机对话正文"));
    fireEvent.click(screen.getByText("清空正文"));
    expect(screen.getByTestId("storage.success").textContent).toBe(
      "已清空这台电脑上的 2 条对话正文",
    );
    expect(screen.getByText("0 KB · 0 条会话")).toBeTruthy();
    expect((screen.getByText("清空本机对话正文") as HTMLButtonElement).disabled).toBe(true);
    expect(localStorage.getItem("desk.token")).toBe("kept");
  });

  it("keeps the confirmation open when clearing the engine's list fails, then clears it", async () => {
    let fail = true;
    const engine = await mountSection("storage", {
      "GET /api/workbench/storage": ok(usage),
      "DELETE /api/workbench/chat/sessions": () => (fail ? refuse(500) : ok({ deleted: 2 })),
      "GET /api/workbench/chat/sessions": ok({ sessions: [], count: 0 }),
    });
    // The button stays disabled until the engine's figures arrive.
    await screen.findByText("2 条");
    await click(screen.getByText("清空引擎上的会话清单"));
    await click(screen.getByText("清空清单"));
    expect(screen.getByTestId("storage.error").textContent).toBe("清空没成功 —— 引擎没响应");
    expect(screen.getByText("清空清单")).toBeTruthy();
    fail = false;
    await click(screen.getByText("清空清单"));
    expect(screen.getByTestId("storage.success").textContent).toBe("已清空引擎上的 2 条会话清单");
    await waitFor(() => expect(engine.to("GET", "/api/workbench/chat/sessions")).toHaveLength(1));
    expect(engine.to("GET", "/api/workbench/storage")).toHaveLength(2);
  });

  it.each([
    [{ ok: false, error: "会话表被锁住了" }, "清空没成功 —— 会话表被锁住了"],
    [{ ok: false, deleted: 0 }, "清空没成功 —— 引擎没响应"],
  ])("keeps the confirmation open when the engine answers %j", async (reply, text) => {
    await mountSection("storage", {
      "GET /api/workbench/storage": ok(usage),
      "DELETE /api/workbench/chat/sessions": ok(reply),
    });
    await screen.findByText("2 条");
    await click(screen.getByText("清空引擎上的会话清单"));
    await click(screen.getByText("清空清单"));
    expect(screen.getByTestId("storage.error").textContent).toBe(text);
    expect(screen.queryByTestId("storage.success")).toBeNull();
    expect(screen.getByText("清空清单")).toBeTruthy();
  });

  it.each([
    ["without a reply body", noContent],
    ["with a reply that gives no count", ok({ ok: true })],
    ["with a count that is no count", ok({ deleted: "2" })],
    ["with a count too large to write as digits", ok({ deleted: 1e21 })],
  ])("counts a clean-up the engine takes %s as the list it had", async (_, answer) => {
    await mountSection("storage", {
      "GET /api/workbench/storage": ok(usage),
      "DELETE /api/workbench/chat/sessions": answer,
      "GET /api/workbench/chat/sessions": ok({ sessions: [], count: 0 }),
    });
    await screen.findByText("2 条");
    await click(screen.getByText("清空引擎上的会话清单"));
    await click(screen.getByText("清空清单"));
    expect(screen.getByTestId("storage.success").textContent).toBe("已清空引擎上的 2 条会话清单");
  });

  it.each([
    ["without an answer", { network: true } as const],
    [
      "for figures the report sends unreadable",
      ok({ signals: { total: null, read: 3 }, chat_sessions: "2", prefs_stored: null }),
    ],
    ["for figures the report leaves out", ok({ signals: {} })],
    [
      "for figures too large to write as digits",
      ok({ signals: { total: 1e21, read: 3 }, chat_sessions: 1e21 }),
    ],
  ])("reads 没读到 and disables the engine clean-up %s", async (_, answer) => {
    const engine = await mountSection("storage", { "GET /api/workbench/storage": answer });
    await waitFor(() => expect(engine.to("GET", "/api/workbench/storage")).toHaveLength(1));
    await act(settle);
    expect(screen.getAllByText("没读到")).toHaveLength(3);
    expect((screen.getByText("清空引擎上的会话清单") as HTMLButtonElement).disabled).toBe(true);
  });
});
