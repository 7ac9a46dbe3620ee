import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";

import { baseUser, ok, settle, stubEngine, type Answer } from "../testEngine";

afterEach(() => vi.unstubAllGlobals());

describe("OwnCapitalCard", () => {
  it("resets the own book, re-reads the user and raises the sizing refresh", async () => {
    vi.resetModules();
    const member = {
      ...baseUser,
      is_admin: false,
      perms: { rules: 0, paper: 1, ai: 1, capital: 1 },
      book: null,
    };
    const engine = stubEngine({ "GET /api/me": ok(member), "POST /api/me/capital": ok() });
    const { OwnCapitalCard } = await import("./OwnCapitalCard");
    const onReset = vi.fn();
    render(<OwnCapitalCard onReset={onReset} />);
    const open = await screen.findByText("改本金");
    expect(screen.getByText("未开通")).toBeTruthy();
    expect(screen.getByText("跟随配置文件")).toBeTruthy();
    fireEvent.click(open);
    const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
    expect(
      dialog.getByText("这个账号还没开通过，设完直接是一本按新本金开的空账。", { exact: false }),
    ).toBeTruthy();
    fireEvent.change(dialog.getByPlaceholderText("例如 500000"), { target: { value: "200000" } });
    fireEvent.click(dialog.getByRole("checkbox"));
    await act(async () => {
      fireEvent.click(dialog.getByRole("button", { name: "清零重开" }));
      await settle();
    });
    expect(engine.to("POST", "/api/me/capital")[0]?.body).toEqual({
      capital: 200000,
      confirm: true,
    });
    expect(screen.getByText("已重置：这本账清零重开，上一局已归档")).toBeTruthy();
    expect(onReset).toHaveBeenCalledTimes(1);
    expect(engine.to("GET", "/api/me")).toHaveLength(2);
  });

  it.each([
    ["no count of open positions", { positions: "3", initial_cash: 80000 }, "—", "80000"],
    [
      "a count too large to write as digits",
      { positions: 1e21, initial_cash: 80000 },
      "—",
      "80000",
    ],
    ["a capital too large to write as digits", { positions: 3, initial_cash: 1e21 }, "3 笔", ""],
  ])("draws the reset dialog for a book with %s", async (_, fields, held, field) => {
    vi.resetModules();
    const book = { equity: 80000, live: true, ...fields };
    stubEngine({ "GET /api/me": ok({ ...baseUser, is_admin: false, book }) });
    const { OwnCapitalCard } = await import("./OwnCapitalCard");
    render(<OwnCapitalCard onReset={() => {}} />);
    fireEvent.click(await screen.findByText("改本金"));
    const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
    expect(dialog.getByText("在仓").nextElementSibling?.textContent).toBe(held);
    expect((dialog.getByPlaceholderText("例如 500000") as HTMLInputElement).value).toBe(field);
  });

  it("shows the new book when a read of the user was already on its way at the reset", async () => {
    vi.resetModules();
    const book = (initial_cash: number) => ({
      equity: initial_cash,
      initial_cash,
      positions: 0,
      live: true,
    });
    let release: (a: Answer) => void = () => {};
    const replies: (() => Answer | Promise<Answer>)[] = [
      () => ok({ ...baseUser, book: book(80000) }),
      () => new Promise<Answer>((done) => (release = done)),
      () => ok({ ...baseUser, book: book(200000) }),
    ];
    let reads = 0;
    stubEngine({
      "GET /api/me": () => replies[Math.min(reads++, 2)]!(),
      "POST /api/me/capital": ok(),
    });
    const { OwnCapitalCard } = await import("./OwnCapitalCard");
    render(<OwnCapitalCard onReset={() => {}} />);
    expect(await screen.findAllByText("¥80,000")).toHaveLength(2);
    // The user is being read again (as when the engine is back after a hiccup), slowly.
    const { refreshMe } = await import("../../foundation/me");
    void refreshMe();
    await waitFor(() => expect(reads).toBe(2));

    fireEvent.click(screen.getByText("改本金"));
    const dialog = within(screen.getByRole("dialog", { name: "初始资金" }));
    fireEvent.change(dialog.getByPlaceholderText("例如 500000"), { target: { value: "200000" } });
    fireEvent.click(dialog.getByRole("checkbox"));
    await act(async () => {
      fireEvent.click(dialog.getByRole("button", { name: "清零重开" }));
      await settle();
    });
    // That read was answered from before the reset.
    await act(async () => {
      release(ok({ ...baseUser, book: book(80000) }));
      await settle();
    });
    await waitFor(() => expect(screen.getAllByText("¥200,000")).toHaveLength(2));
  });

  it("is absent without the capital permission", async () => {
    vi.resetModules();
    stubEngine({ "GET /api/me": ok({ ...baseUser, is_admin: false, perms: { capital: 0 } }) });
    const { OwnCapitalCard } = await import("./OwnCapitalCard");
    const { container } = render(<OwnCapitalCard onReset={() => {}} />);
    await act(settle);
    expect(container.textContent).toBe("");
  });
});
