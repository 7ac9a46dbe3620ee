import type { Account } from "../../foundation/replies";
import {
  bookLines,
  capitalSubjectOf,
  deleteConfirmed,
  draftFromAccount,
  draftRequest,
  formatLastLogin,
  newAccountDraft,
  parseCapitalAmount,
} from "./accountText";

const row: Account = {
  uid: "u_ann",
  username: "Ann",
  is_admin: false,
  disabled: false,
  created_at: 1_700_000_000,
  last_login_at: null,
  perms: { paper: 1 },
  book: null,
};

describe("parseCapitalAmount", () => {
  it.each([
    ["10000", 10000],
    ["1000000000", 1000000000],
    ["1,000,000", 1000000],
    ["5 000_000", 5000000],
    ["9999", null],
    ["1000000001", null],
    ["", null],
    ["abc", null],
    ["Infinity", null],
    ["1e5", null],
    ["0x2710", null],
    ["0b10011100010000", null],
    ["+50000", null],
    ["50000.5.5", null],
    ["50000.50", 50000.5],
    ["50_000.", 50000],
  ])("%j reads as %j", (text, want) => {
    expect(parseCapitalAmount(text)).toBe(want);
  });
});

describe("drafts", () => {
  it("gives a new account rules 0, paper 1, ai 1, capital 0", () => {
    const request = draftRequest({
      ...newAccountDraft(),
      username: " trader01 ",
      password: "secret1",
    });
    expect(request).toEqual({
      ok: true,
      kind: "create",
      body: {
        username: "trader01",
        password: "secret1",
        perms: { rules: 0, paper: 1, ai: 1, capital: 0 },
      },
    });
  });

  it.each([
    ["an empty name", { username: "  ", password: "secret1" }],
    ["a short password", { username: "x", password: "12345" }],
  ])("refuses a new account with %s", (_, fields) => {
    expect(draftRequest({ ...newAccountDraft(), ...fields })).toEqual({
      ok: false,
      reason: "填写不完整（密码至少 6 位）",
    });
  });

  it("sends no password key for an existing account left without one, and refuses a short one", () => {
    const draft = draftFromAccount(row);
    expect(draft.perms).toEqual({ rules: 0, paper: 1, ai: 0, capital: 0 });
    const request = draftRequest(draft);
    expect(request.ok && request.kind === "update" && Object.keys(request.body)).toEqual([
      "perms",
      "disabled",
    ]);
    expect(draftRequest({ ...draft, password: "12345" }).ok).toBe(false);
    const withPassword = draftRequest({ ...draft, password: "123456" });
    expect(withPassword.ok && withPassword.kind === "update" && withPassword.body.password).toBe(
      "123456",
    );
  });
});

describe("texts of a row", () => {
  it.each([
    [{ perms: { paper: 1 }, book: null }, ["待开户", "已授权 · 引擎下次启动时建立"]],
    [{ perms: {}, book: null }, ["无权限", "管理员未开放纸上账户"]],
    [
      { book: { equity: 1234567.8, initial_cash: 1000000, positions: 2, live: false } },
      ["1,234,568", "初始 1,000,000 · 2 笔在仓 · 快照"],
    ],
    [
      { book: { equity: null, initial_cash: 0, positions: 0, live: true } },
      ["—", "初始 0 · 0 笔在仓"],
    ],
    [
      { book: { equity: 9, initial_cash: 5, positions: null, live: true } },
      ["9", "初始 5 · — 笔在仓"],
    ],
    [
      { book: { equity: 9, initial_cash: 5, positions: 1e21, live: true } },
      ["9", "初始 5 · — 笔在仓"],
    ],
  ])("book %j", (fields, want) => {
    expect(bookLines({ ...row, ...fields } as Account)).toEqual(want);
  });

  it.each([
    [null, "从未登录"],
    [0, "从未登录"],
    [new Date(2026, 11, 17, 9, 5).getTime() / 1000, "今天 09:05"],
    [new Date(2026, 2, 4, 23, 59).getTime() / 1000, "3-04 23:59"],
  ])("last login %j reads %s", (ts, want) => {
    expect(formatLastLogin(ts, new Date(2026, 11, 17, 18, 0))).toBe(want);
  });

  it("takes the capital setting, else the book's initial cash", () => {
    const book = { equity: 9, initial_cash: 300000, positions: 1, live: true };
    expect(capitalSubjectOf({ ...row, book, initial_cash_setting: 0 }).current).toBe(300000);
    expect(capitalSubjectOf({ ...row, book, initial_cash_setting: 500000 }).current).toBe(500000);
    expect(capitalSubjectOf(row)).toMatchObject({ current: 0, opened: false, equity: null });
    const unsent = { ...book, positions: null };
    expect(capitalSubjectOf({ ...row, book: unsent }).positions).toBeNull();
  });

  it("confirms a deletion typed in another letter case", () => {
    expect(deleteConfirmed(" ann ", "Ann")).toBe(true);
    expect(deleteConfirmed("an", "Ann")).toBe(false);
  });
});
