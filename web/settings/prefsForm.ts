// Pure pieces of the preference sections: option tables, the section list, field filters and the
// texts built from the engine's current sizing.
import { isPlainObject } from "../foundation/decode";
import { printable } from "../foundation/format";
import type { Prefs } from "../foundation/replies";

export interface SettingsSection {
  id: "trade" | "alert" | "storage" | "accounts" | "conn" | "misc";
  label: string;
  sub: string;
}

export const settingsSections: readonly SettingsSection[] = [
  { id: "trade", label: "交易", sub: "开仓金额 · 存引擎" },
  { id: "alert", label: "提醒", sub: "存引擎 · 两端一致" },
  { id: "storage", label: "数据与存储", sub: "占用与清理" },
  { id: "accounts", label: "账号", sub: "仅管理员可见" },
  { id: "conn", label: "连接与运行", sub: "存本机" },
  { id: "misc", label: "其他", sub: "快捷键 · 关于" },
];

export const visibleSections = (isAdmin: boolean): readonly SettingsSection[] =>
  isAdmin ? settingsSections : settingsSections.filter((s) => s.id !== "accounts");

export const alertScopeOptions = [
  { value: "all", label: "全部预警", desc: "所有品种都算进未读" },
  { value: "watched", label: "只看重点品种", desc: "引擎此刻在盯的那些" },
] as const;

export const alertLevelOptions = [
  { value: "high", label: "高" },
  { value: "normal", label: "常规" },
  { value: "low", label: "低" },
] as const;

export const badgeModeOptions = [
  { value: "unread", label: "显示条数" },
  { value: "dot", label: "只显示圆点" },
  { value: "off", label: "不显示" },
] as const;

export const quietAllowOptions = [
  { value: "none", label: "一律不亮" },
  { value: "high", label: "只放行高优先级" },
  { value: "all", label: "照常显示" },
] as const;

/** Removes a present level or appends a missing one; never leaves the list empty. */
export function toggleAlertLevel(levels: readonly string[], level: string): string[] {
  const next = levels.includes(level) ? levels.filter((l) => l !== level) : [...levels, level];
  return next.length === 0 ? [...levels] : next;
}

/** Two JSON values alike whatever the order of their keys; an undefined key counts as absent. */
function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    return (
      Array.isArray(a) &&
      Array.isArray(b) &&
      a.length === b.length &&
      a.every((x, i) => sameValue(x, b[i]))
    );
  }
  if (typeof a !== "object" || a === null || typeof b !== "object" || b === null) return false;
  const entries = (o: object) => Object.entries(o).filter(([, v]) => v !== undefined);
  const left = entries(a);
  const right = new Map(entries(b));
  return (
    left.length === right.size && left.every(([k, v]) => right.has(k) && sameValue(v, right.get(k)))
  );
}

// The engine keeps the levels as a set: their order says nothing.
const levelSet = (levels: readonly string[] | undefined) => [...new Set(levels ?? [])].sort();

/**
 * The working copy differs from the engine's by value: another key order in the engine's answer,
 * or a level switched off and on again, is not a change.
 */
export const isDirty = (working: Prefs | null, stored: Prefs): boolean =>
  working !== null &&
  !sameValue(
    { ...working, alert_levels: levelSet(working.alert_levels) },
    { ...stored, alert_levels: levelSet(stored.alert_levels) },
  );

/** One field of the preferences alike in two copies; the levels compare as a set. */
const sameField = (key: string, a: unknown, b: unknown): boolean =>
  key === "alert_levels" && Array.isArray(a) && Array.isArray(b)
    ? sameValue(levelSet(a as string[]), levelSet(b as string[]))
    : sameValue(a, b);

/**
 * The working copy over a newer copy of the engine's (`latest`): a field still holding the value
 * of every copy it started from (`bases`: the engine's copy it was taken from or last followed,
 * and, after a save, the copy sent) takes the newer value; one the user changed stays as it is.
 * A set of fields (the quiet hours) is followed field by field, so that a change elsewhere to one
 * of them does not undo the user's change to another. The same object when nothing changes.
 */
export function followEngine(working: Prefs, bases: readonly Prefs[], latest: Prefs): Prefs {
  const now: Record<string, unknown> = working;
  const was = bases as readonly Record<string, unknown>[];
  const untouched = (
    key: string,
    value: unknown,
    baseValue: (b: Record<string, unknown>) => unknown,
  ) => was.every((b) => sameField(key, value, baseValue(b)));
  const next: Record<string, unknown> = { ...working };
  let changed = false;
  for (const [key, value] of Object.entries(latest)) {
    const mine = now[key];
    if (isPlainObject(value) && isPlainObject(mine) && was.every((b) => isPlainObject(b[key]))) {
      const inner: Record<string, unknown> = { ...mine };
      let innerChanged = false;
      for (const [field, v] of Object.entries(value)) {
        const at = (b: Record<string, unknown>) => (b[key] as Record<string, unknown>)[field];
        if (!untouched(field, mine[field], at) || sameValue(mine[field], v)) continue;
        inner[field] = v;
        innerChanged = true;
      }
      if (innerChanged) {
        next[key] = inner;
        changed = true;
      }
      continue;
    }
    if (!untouched(key, mine, (b) => b[key]) || sameField(key, mine, value)) continue;
    next[key] = value;
    changed = true;
  }
  return changed ? (next as Prefs) : working;
}

// Leading zeros go as typed ("05" is 5), so that a field holding only "0" stands for 0 itself.
const digitsOnly = (text: string, max: number): string =>
  text
    .replace(/\D/g, "")
    .replace(/^0+(?=\d)/, "")
    .slice(0, max);

export const amountDigits = (text: string): string => digitsOnly(text, 11);
export const capDigits = (text: string): string => digitsOnly(text, 2);

export const amountFromDigits = (digits: string): number | null => (digits ? Number(digits) : null);

export const capFromDigits = (digits: string): number | null =>
  digits ? Number(digits) / 100 : null;

/**
 * An amount or cap of 0 would be stored as 0 while an empty field reads "跟随配置": typing it is
 * refused with these texts, and a 0 that the engine holds is shown as 0.
 */
export const AMOUNT_ZERO = "金额不能是 0 —— 留空就是跟随配置";
export const CAP_ZERO = "总上限不能是 0% —— 留空就是跟随配置";

/**
 * A field's text for a value of the engine's. One too large to write as digits (from 1e21 on) is
 * left empty, as one not sent, rather than put in as "1e+21": the field then holds nothing the
 * user could take for a figure or type onto, and a save that leaves it alone sends the engine's
 * value back as it was.
 */
const fieldText = (value: number | null): string => {
  const whole = value === null ? null : Math.round(value);
  return printable(whole) ? String(whole) : "";
};

export const amountText = (amount: number | null): string => fieldText(amount);

export const capText = (fraction: number | null): string =>
  fieldText(fraction === null ? null : fraction * 100);

// ---------------------------------------------------------------------------------------------
// The engine's sizing now in force

export interface TradingSizing {
  enabled: boolean;
  config_amount: number | null;
  config_max_total_premium_pct: number | null;
  order_amount: number | null;
  source: string;
  premium_pct: number | null;
  max_total_premium_pct: number | null;
  premium_used: number | null;
  room: number | null;
  min_fill_ratio: number | null;
}

const num = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

/**
 * A fraction shown in per cent: one too large to write that way (infinite, or in exponent form
 * from 1e21 per cent on) reads as not sent.
 */
const ratio = (v: unknown): number | null => {
  const n = num(v);
  return n !== null && printable(n * 100) ? n : null;
};

export function readSizing(trading: unknown): TradingSizing | null {
  if (typeof trading !== "object" || trading === null || Array.isArray(trading)) return null;
  const t = trading as Record<string, unknown>;
  return {
    enabled: t.enabled === true,
    config_amount: num(t.config_amount),
    config_max_total_premium_pct: ratio(t.config_max_total_premium_pct),
    order_amount: num(t.order_amount),
    source: typeof t.source === "string" ? t.source : "",
    premium_pct: ratio(t.premium_pct),
    max_total_premium_pct: ratio(t.max_total_premium_pct),
    premium_used: num(t.premium_used),
    room: num(t.room),
    min_fill_ratio: ratio(t.min_fill_ratio),
  };
}

const grouped = new Intl.NumberFormat("zh-CN", { maximumFractionDigits: 0 });

/** zh-CN digit grouping, no decimals. */
export const formatYuanInt = (value: number): string => grouped.format(value);

export function amountPlaceholder(sizing: TradingSizing | null): string {
  const configured = sizing?.config_amount;
  return configured ? `跟随配置（${formatYuanInt(configured)}）` : "跟随配置";
}

export function capPlaceholder(sizing: TradingSizing | null): string {
  const configured = sizing?.config_max_total_premium_pct;
  return configured ? `配置 ${Math.round(configured * 100)}%` : "跟随配置";
}

export function sizingSourceText(sizing: TradingSizing | null): string {
  switch (sizing?.source) {
    case "prefs":
      return "（设置页里这个数）";
    case "config":
      return "（来自 config/trading.yaml）";
    case "pct":
      // Like the amount beside it, a share the engine did not give reads "—", not 0%.
      return sizing.premium_pct === null
        ? "（权益 × —）"
        : `（权益 × ${(sizing.premium_pct * 100).toFixed(0)}%）`;
    default:
      return "（引擎没接账本）";
  }
}

export const amountPresets = [30000, 50000, 80000, 100000] as const;
export const capPresets = [20, 30, 40, 50] as const;

/** The top bar's subtitle at the moment the page is drawn. */
export function settingsSubtitle(dirty: boolean, savedAt: number, now: number): string {
  if (dirty) return "有未保存的改动";
  if (savedAt > 0 && now - savedAt < 4000) return "已保存 · 手机端同步生效";
  return "提醒存引擎 · 连接存本机";
}
