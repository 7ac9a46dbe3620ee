import type { ScreenRow } from "../foundation/records";
import { colors } from "../foundation/theme";
import { formatNumber } from "../foundation/format";

export interface ScreenerHeader {
  title: string;
  hint: string;
}

const fixedHeaders: Readonly<Record<string, ScreenerHeader>> = {
  momentum: { title: "期货多空动量榜", hint: "15 日收益率排序 · 全池上榜 · 数据源日线" },
  spread: {
    title: "产业价差与跨品种比价",
    hint: "主力合约收盘价实时计算 · 按板块分段 · 缺腿的公式不显示",
  },
  "near-expiry": {
    title: "期权临期品种",
    hint: "剩余 ≤15 天 · 按品种聚合 · 只给最近到期日与剩余天数",
  },
};

const defaultHeader: ScreenerHeader = {
  title: "今日重点品种",
  hint: "AI 已总结 · 预警命中 · 我的筛选器",
};

export const hasFixedHeader = (filterId: string): boolean => Object.hasOwn(fixedHeaders, filterId);

export function screenerHeaders(filterId: string): ScreenerHeader {
  return hasFixedHeader(filterId) ? fixedHeaders[filterId]! : defaultHeader;
}

export type ScreenerSize = "sm" | "md";

export const screenerTableSizes: Readonly<
  Record<ScreenerSize, { th: string; td: string; thPad: string; tdPad: string }>
> = {
  sm: { th: "10.5px", td: "11.5px", thPad: "6px 8px", tdPad: "7px 8px" },
  md: { th: "11.5px", td: "13px", thPad: "9px 10px", tdPad: "11px 10px" },
};

/** The AI page asked about one screener row. */
export function screenerChatLink(row: Pick<ScreenRow, "symbol" | "reason">): string {
  const q = row.reason ? `${row.symbol} ${row.reason}` : row.symbol;
  const e = encodeURIComponent;
  return `/ai?q=${e(q)}&scope=cross&ref=${e(`market:${row.symbol}`)}&sym=${e(row.symbol)}`;
}

export const screenNumber = (v: unknown): number | undefined =>
  typeof v === "number" && Number.isFinite(v) ? v : undefined;
export const screenText = (v: unknown): string => (typeof v === "string" ? v : "");

/** Index of the first row of the short side, where the board's one separator goes; -1 for none. */
export function shortBoardStart(rows: readonly Pick<ScreenRow, "metric_pct">[]): number {
  return rows.findIndex((r) => (r.metric_pct ?? 0) < 0);
}

/** Per row, the sector whose separator goes above it, or null for none. */
export function spreadSeparators(rows: readonly ScreenRow[]): (string | null)[] {
  let previous = "";
  return rows.map((row) => {
    const sector = screenText(row.sector);
    const starts = sector !== "" && sector !== previous;
    previous = sector;
    return starts ? sector : null;
  });
}

export function formatMomentumPrice(price: unknown): string {
  const p = screenNumber(price);
  if (p === undefined) return "—";
  return formatNumber(p, p >= 1000 ? 0 : 2);
}

export function nearExpiryDays(row: Record<string, unknown>): number {
  return screenNumber(row.days) ?? 0;
}

export function nearExpiryColor(days: number): string {
  if (days <= 1) return colors.up;
  if (days <= 3) return colors.warn;
  return colors.text2;
}

/** The badge on the selected tab: products for near-expiry when any came, else rows. */
export function filterHitCount(
  rows: readonly unknown[],
  products: readonly unknown[],
  filterId: string,
  activeId: string,
): number {
  if (filterId !== activeId) return 0;
  return filterId === "near-expiry" && products.length > 0 ? products.length : rows.length;
}

export function filterScreenRows(rows: readonly ScreenRow[], typed: string): ScreenRow[] {
  const query = typed.trim().toLowerCase();
  if (!query) return [...rows];
  return rows.filter((row) =>
    `${row.name ?? ""} ${row.symbol ?? ""} ${screenText(row.product)}`
      .toLowerCase()
      .includes(query),
  );
}
