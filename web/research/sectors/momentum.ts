import type { CommoditySector } from "../../foundation/replies";
import { numberOrNull } from "../market/marketFormat";

export interface SectorMember {
  key: string;
  name: string;
  chg20: number | null;
  /** One value per date; null where the engine has none. */
  curve: (number | null)[];
}

/** A commodity sector with its figures read safely off the engine's reply. */
export interface MomentumSector {
  id: string;
  name: string;
  members: SectorMember[];
  winners: number;
  chg20: number | null;
  chg20Avg: number | null;
  oiChg5: number | null;
  oiChg20: number | null;
  turnover20: number | null;
  /** The mean curve, one value per date; null where the engine has none. */
  agg: (number | null)[];
  dates: string[];
}

/** Points of a curve, each kept at its own date: a missing one becomes null, not dropped. */
const points = (v: unknown): (number | null)[] => (Array.isArray(v) ? v.map(numberOrNull) : []);

const readMember = (m: CommoditySector["members"][number]): SectorMember => ({
  key: m.key,
  name: m.name,
  chg20: numberOrNull(m.chg20),
  curve: points(m.curve),
});

export function readSector(s: CommoditySector): MomentumSector {
  const members = Array.isArray(s.members) ? s.members.map(readMember) : [];
  return {
    id: s.id,
    name: s.name,
    members,
    // Without the engine's count, the members say how many are up: 0 would read "none are".
    winners:
      numberOrNull(s.winners) ?? members.filter((m) => m.chg20 !== null && m.chg20 > 0).length,
    chg20: numberOrNull(s.chg20),
    chg20Avg: numberOrNull(s.chg20_avg),
    oiChg5: numberOrNull(s.oi_chg5),
    oiChg20: numberOrNull(s.oi_chg20),
    turnover20: numberOrNull(s.turnover20),
    agg: points(s.agg),
    dates: Array.isArray(s.dates) ? s.dates.map(String) : [],
  };
}

/** Strongest members red, weakest green, the middle of a large sector grey. */
export function memberLineColor(i: number, n: number): string {
  const t = n <= 1 ? 0.5 : i / (n - 1);
  if (i < 3 || i >= n - 3) return `hsl(${Math.round(8 + t * 140)}, 62%, 62%)`;
  return "#3A4252";
}

export const isEdgeMember = (i: number, n: number): boolean => i < 3 || i >= n - 3;

/** Largest 20-day change first, missing as 0; the board's own order is left alone. */
export function rankByChange<T extends { chg20: number | null }>(items: readonly T[]): T[] {
  return [...items].sort((a, b) => (b.chg20 ?? 0) - (a.chg20 ?? 0));
}

/** Members for the legend: the first three, then the last two not already listed. */
export function legendMembers<T>(members: readonly T[]): { member: T; index: number }[] {
  const n = members.length;
  const picks = new Set([0, 1, 2, n - 2, n - 1].filter((i) => i >= 0 && i < n));
  return [...picks].map((index) => ({ member: members[index]!, index }));
}
