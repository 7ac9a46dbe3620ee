import { formatNumber, printable } from "../../foundation/format";
import type { Position, TradeSnapshot } from "../../foundation/records";
import type { CloseAllResult } from "../../foundation/replies";

type MaybeNumber = number | null | undefined;

const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** Lots a partial close takes: at least one, never more than held. */
export function lotsForFraction(held: MaybeNumber, fraction: number): number {
  const h = Math.abs(isNumber(held) ? held : 0);
  return Math.max(1, Math.min(h, Math.ceil(h * fraction)));
}

export function formatSignedYuan(v: MaybeNumber): string {
  if (typeof v !== "number" || Number.isNaN(v)) return "--";
  const sign = v > 0 ? "+" : v < 0 ? "-" : "";
  return `${sign}¥${formatNumber(Math.abs(v), 2)}`;
}

/** A percent with its sign ("+" from 0 up) and two decimals, or "--" where no figure can show it. */
export function signedPercentText(v: number): string {
  if (!printable(v)) return "--";
  return `${v >= 0 ? "+" : ""}${v.toFixed(2)}%`;
}

export function formatWan(v: number): string {
  if (!printable(v / 10000)) return "--";
  if (Math.abs(v) >= 10000) return `${(v / 10000).toFixed(1)} 万`;
  return String(Math.round(v));
}

export function contractCode(id: string | null | undefined): string {
  if (!id) return "--";
  const parts = id.split(".");
  return parts.length >= 3 ? (parts[2] ?? id) : id;
}

export function daysToExpiry(date: string | null | undefined, now: number = Date.now()): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date ?? "");
  if (!m) return "--";
  const midnight = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])).getTime();
  if (!Number.isFinite(midnight)) return "--";
  return String(Math.max(0, Math.ceil((midnight - now) / 86_400_000)));
}

export function lotsForAmount(amount: number, price: MaybeNumber, multiplier: MaybeNumber): string {
  if (!(amount > 0) || !isNumber(price) || price <= 0 || !isNumber(multiplier) || multiplier === 0)
    return "";
  return `≈ ${Math.floor(amount / (price * multiplier))} 手`;
}

export interface TodayTile {
  label: string;
  value: number | null;
  sub: string;
}

export function todayPnlTile(s: TradeSnapshot): TodayTile {
  const today = s.today;
  if (today && today.basis === "equity" && isNumber(today.pnl)) {
    return {
      label: "今日盈亏（含浮动）",
      value: today.pnl,
      sub: `已实现 ${formatSignedYuan(today.realized)} · 浮动变化 ${formatSignedYuan(today.unrealized ?? 0)} · 对 ${today.prev_day || "上个交易日"} 收盘`,
    };
  }
  const value = isNumber(today?.pnl)
    ? today.pnl
    : s.realized_pnl_today === null || s.unrealized_pnl === null
      ? null
      : s.realized_pnl_today + s.unrealized_pnl;
  return {
    label: "盈亏（开仓至今）",
    value,
    sub: `已实现 ${formatSignedYuan(s.realized_pnl_today)} · 浮动 ${formatSignedYuan(s.unrealized_pnl)} · 无上一交易日快照，算不出"仅今日"`,
  };
}

export interface PremiumTile {
  tone: "warn" | null;
  sub: string;
}

export function premiumRoomTile(s: TradeSnapshot): PremiumTile {
  const room = s.premium_room ?? 0;
  const used = s.premium_used ?? 0;
  const over = isNumber(s.premium_cap) ? Math.max(0, used - s.premium_cap) : 0;
  if (room <= 0 && over > 0) return { tone: "warn", sub: `现金够，但额度已超 ¥${formatWan(over)}` };
  if (room <= 0) return { tone: "warn", sub: "已满，新信号会被拒" };
  let cap = "口径未取到";
  if (isNumber(s.premium_cap_pct)) {
    cap = `${formatNumber(s.premium_cap_pct * 100, 0)}%`;
    if (isNumber(s.premium_cap)) cap += ` · ¥${formatNumber(s.premium_cap)}`;
  }
  return { tone: null, sub: `上限 ${cap}` };
}

export function premiumShareText(s: TradeSnapshot): string {
  if (!isNumber(s.premium_used) || s.equity === null || !(s.equity > 0)) {
    return "买权最大亏损 = 权利金";
  }
  const share = (s.premium_used / s.equity) * 100;
  const text = `占权益 ${formatNumber(share, 1)}%`;
  if (share <= 100) return text;
  const loss = s.unrealized_pnl;
  const cause = loss !== null && loss < 0 ? `浮亏 ¥${formatWan(-loss)}` : "浮亏";
  return `${text} · ${cause}所致`;
}

export type SortKey = "pnl" | "pct" | "notional";
export interface PositionSort {
  key: SortKey;
  dir: -1 | 1;
}

export const initialSort: PositionSort = { key: "pnl", dir: -1 };

export function nextSort(sort: PositionSort, key: SortKey): PositionSort {
  return key === sort.key ? { key, dir: sort.dir === -1 ? 1 : -1 } : { key, dir: -1 };
}

function sortValue(p: Position, key: SortKey): number {
  if (key === "notional") return p.notional ?? 0;
  const v = key === "pct" ? p.unrealized_pct : p.unrealized_pnl;
  return isNumber(v) ? v : -Infinity;
}

export function sortPositions(positions: readonly Position[], sort: PositionSort): Position[] {
  return [...positions].sort((a, b) => {
    const va = sortValue(a, sort.key);
    const vb = sortValue(b, sort.key);
    // Two missing values are equal; Infinity minus Infinity would be NaN.
    if (va === vb) return 0;
    return (va - vb) * sort.dir;
  });
}

/** A full close sends no ratio at all: the engine takes an empty body as "everything". */
export const closeBody = (ratio?: number): { ratio?: number } =>
  ratio !== undefined && ratio < 1 ? { ratio } : {};

export interface CloseAllNotice {
  tone: "ok" | "warn" | "up";
  text: string;
}

export function closeAllNotice(reply: CloseAllResult | null): CloseAllNotice {
  const failures = (reply?.results ?? []).filter((r) => !r.ok);
  // A position refused without a reason is named alone, not followed by an empty one.
  const joined = failures.map((r) => (r.error ? `${r.code}：${r.error}` : r.code)).join("；");
  const closed = reply?.closed ?? 0;
  const skipped = Array.isArray(reply?.skipped) ? reply.skipped.length : 0;
  if (failures.length === 0) {
    if (closed > 0) {
      const tail = skipped > 0 ? `，跳过 ${skipped} 笔锁定` : "";
      return { tone: "ok", text: `已全平 ${closed} 笔${tail}` };
    }
    if (skipped > 0)
      return { tone: "up", text: `${skipped} 笔已锁定，全平跳过了它们（要平就先解锁）` };
    return { tone: "up", text: reply?.error || "引擎没有响应，一笔都没平" };
  }
  if (closed > 0)
    return {
      tone: "warn",
      text: `已平 ${closed} 笔，还剩 ${failures.length} 笔没平掉：${joined}`,
    };
  return { tone: "up", text: `一笔都没平掉：${joined}` };
}
