import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";

import type { Account } from "../../foundation/replies";
import { baseUser, ok, refuse, settle, stubEngine, type Answer } from "../testEngine";

const accounts: Account[] = [
  {
    uid: "u_admin",
    username: "admin",
    is_admin: true,
    disabled: false,
    created_at: 1_700_000_000,
    last_login_at: 1_700_000_000,
    perms: { rules: 1, paper: 1, ai: 1, capital: 1 },
    book: { equity: 79612.8, initial_cash: 80000, positions: 3, live: true },
    initial_cash_setting: 80000,
  },
  {
    uid: "u_trader",
    username: "Trader",
    is_admin: false,
    disabled: false,
    created_at: 1_700_000_000,
    last_login_at: null,
    perms: { paper: 1, ai: 1 },
    book: null,
  },
];

async function mountPanel(
  writes: Record<string, Answer | ((body: unknown) => Answer | Promise<Answer>)>,
) {
  vi.resetModules();
  const routes: Parameters<typeof stubEngine>[0] = {
    "GET /api/me": ok(baseUser),
    "GET /api/admin/users": ok({ users: accounts }),
  };
  for (const [key, answer] of Object.entries(writes)) {
    routes[key] = typeof answer === "function" ? (r) => answer(r.body) : answer;
  }
  const engine = stubEngine(routes);
  const { AccountsPanel } = await import("./AccountsPanel");
  render(<AccountsPanel />);
  await screen.findByText("Trader");
  return engine;
}

// Transforming the page's modules is the file's setup, not a test's work: do it once here. Each
// test still evaluates them afresh after vi.resetModules().
beforeAll(async () => {
  await import("./AccountsPanel");
});
afterEach(() => vi.unstubAllGlobals());

const drawer = () => within(screen.getByTestId("accounts.drawer"));
const click = async (el: HTMLElement) =>
  act(async () => {
    fireEvent.click(el);
    await settle();
  });

describe("AccountsPanel", () => {
  it("lists rows with their book and login texts", async () => {
    await mountPanel({});
    const trader = within(screen.getByTestId("accounts.row.Trader"));
    expect(trader.getByText("待开户")).toBeTruthy();
    expect(trader.getByText("从未登录")).toBeTruthy();
    expect(trader.getByText("子账号")).toBeTruthy();
    expect(within(screen.getByTestId("accounts.row.admin")).getByText("79,613")).toBeTruthy();
  });

  it("creates an account with the default permissions", async () => {
    const engine = await mountPanel({ "POST /api/admin/users": ok() });
    fireEvent.click(screen.getByText("+ 新建账号"));
    fireEvent.change(drawer().getByPlaceholderText("例如 trader01"), { target: { value: "bob" } });
    fireEvent.change(drawer().getByPlaceholderText("至少 6 位"), { target: { value: "secret1" } });
    await click(drawer().getByText("保存"));
    expect(engine.to("POST", "/api/admin/users")[0]?.body).toEqual({
      username: "bob",
      password: "secret1",
      perms: { rules: 0, paper: 1, ai: 1, capital: 0 },
    });
    expect(screen.queryByTestId("accounts.drawer")).toBeNull();
    expect(screen.getByTestId("accounts.message").textContent).toBe("已保存，立即生效");
  });

  it.each([
    [409, "用户名已存在，或这是最后一个管理员"],
    [403, "只有管理员能改账号"],
    [400, "填写不完整（密码至少 6 位）"],
    [500, "保存失败，请重试"],
  ])("shows the refusal text of %d and keeps the drawer", async (status, text) => {
    await mountPanel({ "POST /api/admin/users": refuse(status) });
    fireEvent.click(screen.getByText("+ 新建账号"));
    fireEvent.change(drawer().getByPlaceholderText("例如 trader01"), { target: { value: "bob" } });
    fireEvent.change(drawer().getByPlaceholderText("至少 6 位"), { target: { value: "secret1" } });
    await click(drawer().getByText("保存"));
    expect(drawer().getByText(text)).toBeTruthy();
    expect((drawer().getByPlaceholderText("例如 trader01") as HTMLInputElement).value).toBe("bob");
  });

  it("saves an edit without a password key and refuses a short one locally", async () => {
    const engine = await mountPanel({ "PUT /api/admin/users/u_trader": ok() });
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    fireEvent.click(drawer().getByRole("switch", { name: "规则管理" }));
    fireEvent.change(drawer().getByPlaceholderText("留空则不修改"), { target: { value: "12345" } });
    await click(drawer().getByText("保存"));
    expect(drawer().getByText("填写不完整（密码至少 6 位）")).toBeTruthy();
    expect(engine.writes()).toEqual([]);
    fireEvent.change(drawer().getByPlaceholderText("留空则不修改"), { target: { value: "" } });
    fireEvent.click(drawer().getByRole("switch", { name: "停用这个账号" }));
    await click(drawer().getByText("保存"));
    expect(engine.to("PUT", "/api/admin/users/u_trader")[0]?.body).toEqual({
      perms: { rules: 1, paper: 1, ai: 1, capital: 0 },
      disabled: true,
    });
  });

  it("takes no edit while a save runs, so that none is dropped when the drawer closes", async () => {
    let answer: (a: Answer) => void = () => {};
    const engine = await mountPanel({
      "PUT /api/admin/users/u_trader": () => new Promise<Answer>((done) => (answer = done)),
    });
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    await click(drawer().getByText("保存"));
    expect(drawer().getByText("保存中…")).toBeTruthy();
    const rules = drawer().getByRole("switch", { name: "规则管理" });
    fireEvent.click(rules);
    expect(rules.getAttribute("aria-checked")).toBe("false");
    const password = drawer().getByPlaceholderText("留空则不修改") as HTMLInputElement;
    expect(password.disabled).toBe(true);
    expect((drawer().getByText("删除这个账号") as HTMLButtonElement).disabled).toBe(true);

    await act(async () => {
      answer(ok());
      await settle();
    });
    expect(engine.to("PUT", "/api/admin/users/u_trader")).toHaveLength(1);
    expect(screen.getByTestId("accounts.message").textContent).toBe("已保存，立即生效");
  });

  it("shows no danger zone in the signed-in administrator's own drawer", async () => {
    await mountPanel({});
    await click(within(screen.getByTestId("accounts.row.admin")).getByText("编辑"));
    expect(drawer().queryByText("删除这个账号")).toBeNull();
    expect(drawer().getByText("管理员默认拥有全部四项能力，不需要逐项开关。")).toBeTruthy();
  });

  it.each([
    [200, null],
    [409, "这是最后一个管理员，或引擎正在用的主账号，删不了"],
    [404, "这个账号已经不在了，刷新一下"],
    [502, "删除失败，请重试"],
  ])("deletes with the name as listed (answer %d)", async (status, text) => {
    const engine = await mountPanel({
      "DELETE /api/admin/users/u_trader": status === 200 ? ok() : refuse(status),
    });
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    fireEvent.click(drawer().getByText("删除这个账号"));
    const dialog = within(screen.getByRole("dialog", { name: "删除账号" }));
    const confirm = dialog.getByText("永久删除") as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    fireEvent.change(dialog.getByLabelText("输入用户名确认"), { target: { value: "trader" } });
    await click(confirm);
    expect(engine.to("DELETE", "/api/admin/users/u_trader")[0]?.body).toEqual({
      confirm: "Trader",
    });
    if (text === null) {
      expect(screen.queryByRole("dialog", { name: "删除账号" })).toBeNull();
      expect(screen.queryByTestId("accounts.drawer")).toBeNull();
      expect(screen.getByTestId("accounts.message").textContent).toBe(
        "已删除 Trader，账本与日志一并清空",
      );
    } else {
      expect(dialog.getByText(text)).toBeTruthy();
    }
  });

  it("takes no new amount while a reset runs, so the one sent is the one shown", async () => {
    let answer: (a: Answer) => void = () => {};
    await mountPanel({
      "POST /api/admin/users/u_admin/capital": () => new Promise<Answer>((done) => (answer = done)),
    });
    await click(within(screen.getByTestId("accounts.row.admin")).getByText("改本金"));
    const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
    fireEvent.click(dialog.getByRole("checkbox"));
    await click(dialog.getByText("清零重开"));
    expect(dialog.getByText("重置中…")).toBeTruthy();
    expect((dialog.getByPlaceholderText("例如 500000") as HTMLInputElement).disabled).toBe(true);
    expect((dialog.getByRole("checkbox") as HTMLInputElement).disabled).toBe(true);
    await act(async () => {
      answer(ok());
      await settle();
    });
  });

  it.each([
    [200, null],
    [503, "引擎的数据库没接上，稍后再试"],
    [400, "金额需在 1 万 ~ 10 亿之间"],
  ])(
    "resets capital only with a valid amount and the box ticked (answer %d)",
    async (status, text) => {
      const engine = await mountPanel({
        "POST /api/admin/users/u_admin/capital": status === 200 ? ok() : refuse(status),
      });
      await click(within(screen.getByTestId("accounts.row.admin")).getByText("改本金"));
      const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
      const field = dialog.getByPlaceholderText("例如 500000") as HTMLInputElement;
      expect(field.value).toBe("80000");
      const go = dialog.getByText("清零重开") as HTMLButtonElement;
      fireEvent.click(dialog.getByRole("checkbox"));
      fireEvent.change(field, { target: { value: "9,999" } });
      expect(go.disabled).toBe(true);
      fireEvent.change(field, { target: { value: "500_000" } });
      expect(go.disabled).toBe(false);
      await click(go);
      expect(engine.to("POST", "/api/admin/users/u_admin/capital")[0]?.body).toEqual({
        capital: 500000,
        confirm: true,
      });
      if (text === null) {
        expect(screen.getByTestId("accounts.message").textContent).toBe(
          "已重置：持仓、流水、曲线清空，上一局已归档",
        );
      } else {
        expect(dialog.getByText(text)).toBeTruthy();
      }
    },
  );
});

describe("a capital reset from the list", () => {
  it.each([
    ["the signed-in administrator's own book", "admin", "u_admin", 2],
    ["another account's book", "Trader", "u_trader", 1],
  ])("of %s reads the signed-in user again as needed", async (_, name, uid, reads) => {
    const engine = await mountPanel({ [`POST /api/admin/users/${uid}/capital`]: ok() });
    await click(within(screen.getByTestId(`accounts.row.${name}`)).getByText("改本金"));
    const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
    fireEvent.change(dialog.getByPlaceholderText("例如 500000"), { target: { value: "500000" } });
    fireEvent.click(dialog.getByRole("checkbox"));
    await click(dialog.getByText("清零重开"));
    expect(engine.to("POST", `/api/admin/users/${uid}/capital`)).toHaveLength(1);
    // The own-capital card of the trade section draws the signed-in user's book.
    expect(engine.to("GET", "/api/me")).toHaveLength(reads);
  });
});

describe("a write the engine answers 2xx with ok false", () => {
  const fillNew = () => {
    fireEvent.click(screen.getByText("+ 新建账号"));
    fireEvent.change(drawer().getByPlaceholderText("例如 trader01"), { target: { value: "bob" } });
    fireEvent.change(drawer().getByPlaceholderText("至少 6 位"), { target: { value: "secret1" } });
    return drawer().getByText("保存");
  };
  const openEdit = async () => {
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    return drawer().getByText("保存");
  };
  const openCapital = async () => {
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("改本金"));
    const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
    fireEvent.change(dialog.getByPlaceholderText("例如 500000"), { target: { value: "500000" } });
    fireEvent.click(dialog.getByRole("checkbox"));
    return dialog.getByText("清零重开");
  };
  const openDelete = async () => {
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    fireEvent.click(drawer().getByText("删除这个账号"));
    const dialog = within(screen.getByRole("dialog", { name: "删除账号" }));
    fireEvent.change(dialog.getByLabelText("输入用户名确认"), { target: { value: "Trader" } });
    return dialog.getByText("永久删除");
  };

  it.each([
    ["a new account", "POST /api/admin/users", async () => fillNew(), "保存失败，请重试"],
    ["an edit", "PUT /api/admin/users/u_trader", openEdit, "保存失败，请重试"],
    ["a reset", "POST /api/admin/users/u_trader/capital", openCapital, "重置失败，请重试"],
    ["a deletion", "DELETE /api/admin/users/u_trader", openDelete, "删除失败，请重试"],
  ])(
    "reports %s as refused, in the engine's words when it gives any",
    async (_, route, open, generic) => {
      for (const [reply, text] of [
        [{ ok: false, error: "引擎说不行" }, "引擎说不行"],
        [{ ok: false }, generic],
      ] as const) {
        await mountPanel({ [route]: ok(reply) });
        await click(await open());
        expect(screen.getByText(text)).toBeTruthy();
        expect(screen.getByTestId("accounts.message").textContent).toBe("");
        cleanup();
      }
    },
  );
});

describe("an account whose fields the engine sent unreadable", () => {
  const odd = {
    uid: "u_odd",
    username: "Odd",
    is_admin: false,
    disabled: "x",
    created_at: 1_700_000_000,
    last_login_at: null,
    perms: { rules: null, paper: 1, ai: "x", news: 1 },
    book: null,
  };

  it.each([
    [
      "停用这个账号",
      { perms: { rules: null, paper: 1, ai: "x", capital: 0, news: 1 }, disabled: true },
    ],
    [
      "使用 AI 对话",
      { perms: { rules: null, paper: 1, ai: 1, capital: 0, news: 1 }, disabled: "x" },
    ],
  ])("sends them back as sent unless switched (%s switched)", async (label, body) => {
    const engine = await mountPanel({
      "GET /api/admin/users": ok({ users: [...accounts, odd] }),
      "PUT /api/admin/users/u_odd": ok(),
    });
    await click(within(screen.getByTestId("accounts.row.Odd")).getByText("编辑"));
    const ai = drawer().getByRole("switch", { name: "使用 AI 对话" });
    expect(ai.getAttribute("aria-checked")).toBe("false");
    fireEvent.click(drawer().getByRole("switch", { name: label }));
    await click(drawer().getByText("保存"));
    expect(engine.to("PUT", "/api/admin/users/u_odd")[0]?.body).toEqual(body);
  });

  it.each([
    { perms: null, change: "停用这个账号", body: { perms: null, disabled: true } },
    { perms: "x", change: "password", body: { perms: "x", disabled: false, password: "secret1" } },
    { perms: null, change: "使用 AI 对话", body: { perms: { ai: 1 }, disabled: false } },
    { perms: "x", change: "规则管理", body: { perms: { rules: 1 }, disabled: false } },
    { perms: ["ai"], change: "使用纸上账户", body: { perms: { paper: 1 }, disabled: false } },
  ])(
    "permissions sent as $perms go back as sent, or as the one switch flipped ($change)",
    async ({ perms, change, body }) => {
      const engine = await mountPanel({
        "GET /api/admin/users": ok({ users: [...accounts, { ...odd, disabled: false, perms }] }),
        "PUT /api/admin/users/u_odd": ok(),
      });
      await click(within(screen.getByTestId("accounts.row.Odd")).getByText("编辑"));
      if (change === "password") {
        fireEvent.change(drawer().getByPlaceholderText("留空则不修改"), {
          target: { value: "secret1" },
        });
      } else {
        fireEvent.click(drawer().getByRole("switch", { name: change }));
      }
      await click(drawer().getByText("保存"));
      expect(engine.to("PUT", "/api/admin/users/u_odd")[0]?.body).toEqual(body);
    },
  );
});

describe("a list read that fails at first", () => {
  it.each([
    ["failing", refuse(500), "引擎没响应"],
    ["unreachable", { network: true } as const, "引擎没响应"],
    ["refusing, in its words", refuse(403), "refused"],
  ])("says the list was not read instead of showing it empty (%s)", async (_, failure, why) => {
    vi.resetModules();
    stubEngine({ "GET /api/me": ok(baseUser), "GET /api/admin/users": failure });
    const { AccountsPanel } = await import("./AccountsPanel");
    render(<AccountsPanel />);
    expect(await screen.findByText(`没读到账号 —— ${why}`)).toBeTruthy();
    expect(screen.queryByText("还没有账号")).toBeNull();
  });
});

describe("a list read that fails after a change", () => {
  it.each([
    ["refused", refuse(500)],
    ["unreachable", { network: true } as const],
    ["answered without a list", ok({ error: "数据库没接上" })],
  ])("keeps the rows on screen (%s)", async (_, failure) => {
    let reads = 0;
    await mountPanel({
      "GET /api/admin/users": () => (++reads === 1 ? ok({ users: accounts }) : failure),
      "PUT /api/admin/users/u_trader": ok(),
    });
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    await click(drawer().getByText("保存"));
    expect(reads).toBe(2);
    expect(screen.getByTestId("accounts.message").textContent).toBe("已保存，立即生效");
    expect(screen.getByTestId("accounts.row.Trader")).toBeTruthy();
    expect(screen.getByTestId("accounts.row.admin")).toBeTruthy();
    expect(screen.queryByText("还没有账号")).toBeNull();
  });

  it("shows the list's next answer once the engine gives one", async () => {
    let reads = 0;
    const later = [{ ...accounts[1]!, username: "Trader2" }];
    await mountPanel({
      "GET /api/admin/users": () =>
        ++reads === 1 ? ok({ users: accounts }) : reads === 2 ? refuse(500) : ok({ users: later }),
      "PUT /api/admin/users/u_trader": ok(),
    });
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    await click(drawer().getByText("保存"));
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    await click(drawer().getByText("保存"));
    expect(screen.getByTestId("accounts.row.Trader2")).toBeTruthy();
    expect(screen.queryByTestId("accounts.row.admin")).toBeNull();
  });
});

// The engine repeats a uid, or leaves it empty on several rows; the next list orders them anew.
it("draws only the newest list's rows when a uid repeats", async () => {
  const rows = (list: [uid: string, name: string][]) =>
    list.map(([uid, username]) => ({ ...accounts[1]!, uid, username }));
  const first = rows([
    ["u_a", "甲一"],
    ["u_a", "甲二"],
    ["", "甲三"],
    ["", "甲四"],
    ["u_trader", "Trader"],
  ]);
  const next = rows([
    ["", "乙一"],
    ["u_a", "乙二"],
    ["u_b", "乙三"],
    ["u_a", "乙四"],
    ["", "乙五"],
  ]);
  let reads = 0;
  await mountPanel({
    "GET /api/admin/users": () => ok({ users: ++reads === 1 ? first : next }),
    "PUT /api/admin/users/u_trader": ok(),
  });
  const names = () =>
    screen.queryAllByTestId(/^accounts\.row\./).map((row) => row.dataset.testid?.slice(13));
  expect(names()).toEqual(first.map((row) => row.username));
  await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
  await click(drawer().getByText("保存"));
  expect(names()).toEqual(next.map((row) => row.username));
});

it("deletes the account whose drawer is open when another row has the same uid", async () => {
  const twins = [
    { ...accounts[1]!, uid: "u_twin", username: "甲一" },
    { ...accounts[1]!, uid: "u_twin", username: "甲二" },
  ];
  const engine = await mountPanel({
    "GET /api/admin/users": ok({ users: [...accounts, ...twins] }),
    "DELETE /api/admin/users/u_twin": ok(),
  });
  await click(within(screen.getByTestId("accounts.row.甲二")).getByText("编辑"));
  fireEvent.click(drawer().getByText("删除这个账号"));
  const dialog = within(screen.getByRole("dialog", { name: "删除账号" }));
  fireEvent.change(dialog.getByLabelText("输入用户名确认"), { target: { value: "甲二" } });
  await click(dialog.getByText("永久删除"));
  expect(engine.to("DELETE", "/api/admin/users/u_twin")[0]?.body).toEqual({ confirm: "甲二" });
});

describe("list reads answered out of order", () => {
  it("keeps the list read after a change when the first read answers after it", async () => {
    vi.resetModules();
    let answerFirst: (a: Answer) => void = () => {};
    let reads = 0;
    const created = { ...accounts[1]!, uid: "u_bob", username: "bob" };
    stubEngine({
      "GET /api/me": ok(baseUser),
      "GET /api/admin/users": () =>
        ++reads === 1
          ? new Promise<Answer>((done) => (answerFirst = done))
          : ok({ users: [...accounts, created] }),
      "POST /api/admin/users": ok(),
    });
    const { AccountsPanel } = await import("./AccountsPanel");
    render(<AccountsPanel />);
    expect(screen.getByText("正在加载…")).toBeTruthy();
    fireEvent.click(screen.getByText("+ 新建账号"));
    fireEvent.change(drawer().getByPlaceholderText("例如 trader01"), { target: { value: "bob" } });
    fireEvent.change(drawer().getByPlaceholderText("至少 6 位"), { target: { value: "secret1" } });
    await click(drawer().getByText("保存"));
    expect(screen.getByTestId("accounts.row.bob")).toBeTruthy();
    await act(async () => {
      answerFirst(ok({ users: accounts }));
      await settle();
    });
    expect(screen.getByTestId("accounts.row.bob")).toBeTruthy();
  });
});

describe("Escape", () => {
  it("closes the newest layer first and leaves a busy one open", async () => {
    let answer: (a: Answer) => void = () => {};
    await mountPanel({
      "PUT /api/admin/users/u_trader": () => new Promise<Answer>((done) => (answer = done)),
    });
    // The panel's own module instance, loaded after the reset in mountPanel.
    const { runEscapeHandlers } = await import("../../foundation/escape");
    await click(within(screen.getByTestId("accounts.row.Trader")).getByText("编辑"));
    fireEvent.click(drawer().getByText("删除这个账号"));
    // A render of the drawer after the dialog opened must not lift it above the dialog.
    fireEvent.click(drawer().getByRole("switch", { name: "规则管理" }));
    act(() => void runEscapeHandlers());
    expect(screen.queryByRole("dialog", { name: "删除账号" })).toBeNull();
    expect(screen.getByTestId("accounts.drawer")).toBeTruthy();
    await click(drawer().getByText("保存"));
    act(() => void runEscapeHandlers());
    expect(screen.getByTestId("accounts.drawer")).toBeTruthy();
    await act(async () => {
      answer(ok());
      await settle();
    });
    expect(screen.queryByTestId("accounts.drawer")).toBeNull();
  });
});
