import { isPlainObject, sentFor, writeBack } from "../../foundation/decode";
import type { Account } from "../../foundation/replies";
import type { Permissions } from "../../foundation/records";
import { pad2, printable } from "../../foundation/format";
import { amountText, formatYuanInt } from "../prefsForm";

export const permissionKeys: readonly {
  key: keyof Permissions;
  label: string;
  hint: string;
}[] = [
  { key: "rules", label: "规则管理", hint: "可新建、改参数、停用。关掉后规则页只读" },
  {
    key: "paper",
    label: "使用纸上账户",
    hint: "含持仓、流水、加仓、平仓、止盈止损；关掉则整块不显示",
  },
  {
    key: "ai",
    label: "使用 AI 对话",
    hint: "只能问与查。改健康裁定、重连数据源、建告警仍归管理员",
  },
  { key: "capital", label: "初始资金自管", hint: "可改自己的初始资金（清零重开）与单笔上限" },
];

export const defaultAccountPerms: Readonly<Permissions> = Object.freeze({
  rules: 0,
  paper: 1,
  ai: 1,
  capital: 0,
});

export interface AccountDraft {
  uid: string | null;
  username: string;
  password: string;
  perms: Permissions;
  disabled: boolean;
  isAdmin: boolean;
  /** The listed account an existing one was taken from; null for a new account. */
  row: Account | null;
}

export function newAccountDraft(): AccountDraft {
  return {
    uid: null,
    username: "",
    password: "",
    perms: { ...defaultAccountPerms },
    disabled: false,
    isAdmin: false,
    row: null,
  };
}

export function draftFromAccount(row: Account): AccountDraft {
  const flag = (key: keyof Permissions) => (row.perms?.[key] ? 1 : 0);
  return {
    uid: row.uid,
    username: row.username,
    password: "",
    perms: { rules: flag("rules"), paper: flag("paper"), ai: flag("ai"), capital: flag("capital") },
    disabled: row.disabled === true,
    isAdmin: row.is_admin === true,
    row,
  };
}

/**
 * The switches of an existing account as they go back: one the administrator did not touch goes
 * as the engine sent it, so that a permission the drawer could not read (and showed as off) is
 * not turned into 0 by a save made for something else. Permissions the engine sent as something
 * other than a record (null, a text, a list) have no flags to keep beside a switched one: they go
 * back as sent, or as the switches the administrator flipped and no others.
 */
function changedFields(draft: AccountDraft): { perms: unknown; disabled: unknown } {
  const edited = { perms: draft.perms, disabled: draft.disabled };
  if (!draft.row) return edited;
  const shown = draftFromAccount(draft.row);
  const sent = sentFor(draft.row);
  const fields = writeBack(sent, { perms: shown.perms, disabled: shown.disabled }, edited);
  const raw = isPlainObject(sent) ? sent.perms : undefined;
  if (raw === undefined || isPlainObject(raw)) return fields;
  const flipped = permissionKeys.filter(({ key }) => draft.perms[key] !== shown.perms[key]);
  if (!flipped.length) return fields;
  return {
    ...fields,
    perms: Object.fromEntries(flipped.map(({ key }) => [key, draft.perms[key]])),
  };
}

export const INCOMPLETE = "填写不完整（密码至少 6 位）";

export type DraftRequest =
  | { ok: true; kind: "create"; body: { username: string; password: string; perms: Permissions } }
  | {
      ok: true;
      kind: "update";
      uid: string;
      body: { perms: unknown; disabled: unknown; password?: string };
    }
  | { ok: false; reason: string };

/** The request a draft turns into, or the local refusal when it is incomplete. */
export function draftRequest(draft: AccountDraft): DraftRequest {
  if (draft.uid === null) {
    const username = draft.username.trim();
    if (!username || draft.password.length < 6) return { ok: false, reason: INCOMPLETE };
    return {
      ok: true,
      kind: "create",
      body: { username, password: draft.password, perms: draft.perms },
    };
  }
  const body: { perms: unknown; disabled: unknown; password?: string } = changedFields(draft);
  if (draft.password) {
    if (draft.password.length < 6) return { ok: false, reason: INCOMPLETE };
    body.password = draft.password;
  }
  return { ok: true, kind: "update", uid: draft.uid, body };
}

export const saveRefusals: Readonly<Record<number, string>> = {
  409: "用户名已存在，或这是最后一个管理员",
  403: "只有管理员能改账号",
  400: INCOMPLETE,
};
export const SAVE_FAILED = "保存失败，请重试";

export const capitalRefusals: Readonly<Record<number, string>> = {
  403: "只有管理员能改这里的本金",
  400: "金额需在 1 万 ~ 10 亿之间",
  503: "引擎的数据库没接上，稍后再试",
  404: "这个账号已经不在了，刷新一下",
};
export const CAPITAL_FAILED = "重置失败，请重试";

export const deleteRefusals: Readonly<Record<number, string>> = {
  400: "用户名不对，或者这是你自己的账号",
  409: "这是最后一个管理员，或引擎正在用的主账号，删不了",
  404: "这个账号已经不在了，刷新一下",
};
export const DELETE_FAILED = "删除失败，请重试";

/**
 * The typed amount in yuan when it is from 1 万 to 10 亿, else null. Only digits and one decimal
 * point count as an amount: `Number` alone would also take "1e5" and "0x2710".
 */
export function parseCapitalAmount(text: string): number | null {
  const cleaned = text.replace(/[,\s_]/g, "");
  if (!/^(?:\d+(?:\.\d*)?|\.\d+)$/.test(cleaned)) return null;
  const value = Number(cleaned);
  return Number.isFinite(value) && value >= 10_000 && value <= 1_000_000_000 ? value : null;
}

export const deleteConfirmed = (typed: string, username: string): boolean =>
  typed.trim().toLowerCase() === username.toLowerCase();

export { formatYuanInt };

/** Last login on the computer's clock. */
export function formatLastLogin(ts: number | null | undefined, now: Date = new Date()): string {
  if (!ts) return "从未登录";
  const t = new Date(ts * 1000);
  const time = `${pad2(t.getHours())}:${pad2(t.getMinutes())}`;
  const today =
    t.getFullYear() === now.getFullYear() &&
    t.getMonth() === now.getMonth() &&
    t.getDate() === now.getDate();
  return today ? `今天 ${time}` : `${t.getMonth() + 1}-${pad2(t.getDate())} ${time}`;
}

const shortDate = new Intl.DateTimeFormat("zh-CN", { month: "2-digit", day: "2-digit" });

export const formatCreatedAt = (ts: number | null): string =>
  ts === null ? "创建于 —" : `创建于 ${shortDate.format(new Date(ts * 1000))}`;

/** The "纸上账户" cell's two lines. */
export function bookLines(row: Account): [string, string] {
  const book = row.book;
  if (!book) {
    return row.perms?.paper
      ? ["待开户", "已授权 · 引擎下次启动时建立"]
      : ["无权限", "管理员未开放纸上账户"];
  }
  const equity = typeof book.equity === "number" ? formatYuanInt(book.equity) : "—";
  const second = `初始 ${book.initial_cash === null ? "—" : formatYuanInt(book.initial_cash)} · ${printable(book.positions) ? book.positions : "—"} 笔在仓${book.live ? "" : " · 快照"}`;
  return [equity, second];
}

export interface CapitalSubject {
  username: string;
  equity: number | null;
  /** null when the engine gives no count. */
  positions: number | null;
  /** The present initial capital, 0 when there is none. */
  current: number;
  opened: boolean;
}

// A count too large to write as digits (from 1e21 on) is drawn like one not sent, not in exponent
// form.

/** The "在仓" cell of the reset dialog. */
export function heldText(subject: CapitalSubject): string {
  if (!subject.opened) return "未开通";
  return printable(subject.positions) ? `${subject.positions} 笔` : "—";
}

/**
 * What the new-capital field starts with: the present capital in whole yuan, or nothing. One too
 * large to write as digits is left out rather than put in as "1e+21", which reads as no amount.
 */
export const capitalFieldText = (current: number): string => (current ? amountText(current) : "");

export function capitalSubjectOf(row: Account): CapitalSubject {
  const book = row.book;
  return {
    username: row.username,
    equity: book?.equity ?? null,
    positions: book ? book.positions : 0,
    current: row.initial_cash_setting || book?.initial_cash || 0,
    opened: book !== null && book !== undefined,
  };
}
