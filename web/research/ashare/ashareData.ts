import { pad2, printable } from "../../foundation/format";
import type { AshareSector, AshareSectorsReply } from "../../foundation/replies";
import { isFiniteNumber } from "../market/marketFormat";

export type AshareKind = "industry" | "concept";
export type AshareSort = "chg" | "main_in";

export const ashareKinds: readonly { value: AshareKind; label: string }[] = [
  { value: "industry", label: "行业" },
  { value: "concept", label: "概念" },
];

export const ashareSorts: readonly { value: AshareSort; label: string; title: string }[] = [
  { value: "chg", label: "涨幅", title: "按涨跌幅排" },
  { value: "main_in", label: "资金", title: "按主力净流入排" },
];

export const ashareKlinePeriods: readonly { klt: string; label: string }[] = [
  { klt: "5", label: "5 分" },
  { klt: "60", label: "60 分" },
  { klt: "101", label: "日" },
];

export const ashareRanges: readonly { count: number; label: string }[] = [
  { count: 60, label: "3 月" },
  { count: 120, label: "半年" },
  { count: 250, label: "1 年" },
];

export const ashareRefreshMs = 60_000;
export const ashareKlineLimit = 250;
export const ashareStocksLimit = 100;
/** Fewer bars than this make no readable pattern. */
export const minAshareBars = 20;

export function formatFundFlow(yuan: number | null | undefined): string {
  // Even in 亿 a flow of 1e29 or more would print in exponent form.
  if (!isFiniteNumber(yuan) || !printable(yuan / 100_000_000)) return "--";
  const size = Math.abs(yuan);
  // The unit is decided on the figure as shown: 9,999.6 万 reads 1.00 亿, never "10000 万", and
  // 9,999.6 reads 1 万, never "10000".
  const shown = (value: number) => Number(value.toFixed(0));
  if (shown(size / 10_000) >= 10_000) return `${(yuan / 100_000_000).toFixed(2)} 亿`;
  if (shown(size) >= 10_000) return `${(yuan / 10_000).toFixed(0)} 万`;
  // A small outflow rounds to nothing: "0", not "-0".
  return shown(size) === 0 ? "0" : yuan.toFixed(0);
}

/** "HH:MM" on the computer's own clock. */
export function formatClockHM(ts: number | null | undefined): string {
  if (!isFiniteNumber(ts) || ts === 0) return "--:--";
  const t = new Date(ts * 1000);
  return `${pad2(t.getHours())}:${pad2(t.getMinutes())}`;
}

const sectorsOf = (reply: AshareSectorsReply | null): AshareSector[] =>
  Array.isArray(reply?.sectors) ? reply.sectors : [];

/** Sectors matching the search, largest first by the sort key, missing values last. */
export function sectorRows(
  reply: AshareSectorsReply | null,
  search: string,
  sort: AshareSort,
): AshareSector[] {
  const needle = search.trim().toLowerCase();
  const valueOf = (s: AshareSector) => (isFiniteNumber(s[sort]) ? s[sort] : -1e15);
  return sectorsOf(reply)
    .filter(
      (s) =>
        !needle ||
        String(s.name ?? "")
          .toLowerCase()
          .includes(needle) ||
        String(s.code ?? "")
          .toLowerCase()
          .includes(needle),
    )
    .sort((a, b) => valueOf(b) - valueOf(a));
}

/** The selection after a new reply: kept while the reply still has it, else its first sector. */
export function keptSelection(reply: AshareSectorsReply | null, code: string): string {
  const sectors = sectorsOf(reply);
  if (code && sectors.some((s) => s.code === code)) return code;
  return sectors[0]?.code ?? "";
}

/** The selected sector, even while the search hides it. */
export const selectedSector = (
  reply: AshareSectorsReply | null,
  code: string,
): AshareSector | null => (code ? (sectorsOf(reply).find((s) => s.code === code) ?? null) : null);

export function railHint(reply: AshareSectorsReply | null): string {
  if (!reply) return "…";
  if (!reply.ok) return "取不到";
  return `${reply.total ?? sectorsOf(reply).length} 个 · ${formatClockHM(reply.as_of)}`;
}

export function railEmptyText(reply: AshareSectorsReply | null, search: string): string {
  if (reply?.error) return reply.error;
  return search ? "没有匹配的板块" : "取不到板块数据";
}
