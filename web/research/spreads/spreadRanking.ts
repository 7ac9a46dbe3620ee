import type { SpreadPair } from "../../foundation/replies";
import { numberOrNull, scaleOf } from "../market/marketFormat";

export interface SpreadRankGroup {
  /** "%" for changes in per cent, "元" for amounts. */
  unit: "%" | "元";
  pairs: SpreadPair[];
  scale: number;
}

const change = (p: SpreadPair): number | null => numberOrNull(p.stats?.chg20);

/**
 * Pairs by 20-day change, largest first (missing as 0), ranked and scaled within their unit:
 * a change of 12 元 says nothing against one of +12%.
 */
export function rankSpreads(pairs: readonly SpreadPair[]): SpreadRankGroup[] {
  const units = [
    { unit: "%" as const, pairs: pairs.filter((p) => p.stats?.chg_unit === "%") },
    { unit: "元" as const, pairs: pairs.filter((p) => p.stats?.chg_unit !== "%") },
  ];
  return units
    .filter((g) => g.pairs.length > 0)
    .map((g) => ({
      unit: g.unit,
      pairs: [...g.pairs].sort((a, b) => (change(b) ?? 0) - (change(a) ?? 0)),
      scale: scaleOf(g.pairs.map(change)),
    }));
}
