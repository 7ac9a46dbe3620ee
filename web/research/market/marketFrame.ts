import type { Held } from "../../foundation/lastGood";
import type { MacroAsset, MacroBoard } from "../../foundation/replies";
import { listKeys } from "../../foundation/listKeys";

export const assetClasses = [
  "权益",
  "固收",
  "汇率",
  "贵金属",
  "能源",
  "工业金属",
  "农产品",
  "加密",
  "日欧",
  "化工",
] as const;

export type MarketTab = "asset" | "sector" | "pair" | "ashare";

export const marketTabs: readonly { value: MarketTab; label: string }[] = [
  { value: "asset", label: "大类资产" },
  { value: "sector", label: "板块动量" },
  { value: "pair", label: "价差" },
  { value: "ashare", label: "A股行业" },
];

export type AssetView = "kline" | "matrix" | "flow" | "norm";
export type SectorView = "overlay" | "rank";
export type PairView = "kline" | "rank" | "config";

export interface MarketViews {
  asset: AssetView;
  sector: SectorView;
  pair: PairView;
}

export const initialViews: MarketViews = { asset: "kline", sector: "overlay", pair: "kline" };

export type MissingAsset = MacroBoard["missing"][number];

export interface AssetClassGroup {
  name: string;
  assets: MacroAsset[];
  missing: MissingAsset[];
}

/**
 * The board's entries by class: the ten known classes in their fixed order, then any other
 * group the engine sent (listed nowhere, but kept so that nothing is silently merged).
 */
export function groupByClass(board: MacroBoard | null): AssetClassGroup[] {
  const groups = new Map<string, AssetClassGroup>(
    assetClasses.map((name) => [name, { name, assets: [], missing: [] }]),
  );
  const groupOf = (name: string) => {
    let group = groups.get(name);
    if (!group) {
      group = { name, assets: [], missing: [] };
      groups.set(name, group);
    }
    return group;
  };
  for (const asset of board?.assets ?? []) groupOf(asset.group).assets.push(asset);
  for (const entry of board?.missing ?? []) groupOf(entry.group).missing.push(entry);
  return [...groups.values()];
}

const knownClasses: ReadonlySet<string> = new Set(assetClasses);

/** The groups the rail shows: known classes that have at least one entry. */
export const shownGroups = (groups: readonly AssetClassGroup[]): AssetClassGroup[] =>
  groups.filter((g) => knownClasses.has(g.name) && g.assets.length + g.missing.length > 0);

/** Assets that can be current: the loaded ones of the ten classes, in class order. */
export const railAssets = (groups: readonly AssetClassGroup[]): MacroAsset[] =>
  shownGroups(groups).flatMap((g) => g.assets);

/**
 * The selected item, or the first one when the selection is gone or was never made. A selection
 * is a row's key (`listKeys` of the ids), so that of two items sharing an id either can be chosen.
 */
export function currentItem<T>(
  items: readonly T[],
  idOf: (item: T) => string,
  selection: string | undefined,
): T | null {
  const keys = listKeys(items.map(idOf));
  return items[keys.findIndex((key) => key === selection)] ?? items[0] ?? null;
}

/** Where a board's reading stands: not answered yet, failed without any answer, or answered. */
export type BoardRead = "pending" | "failed" | "answered";

/** A board the engine has answered once stays answered through failed reloads (it is kept). */
export const boardRead = (held: Held<unknown> | null): BoardRead =>
  held === null ? "pending" : held.value === null ? "failed" : "answered";

/**
 * What a rail without items says of its board: nothing while it is first read, that it could not
 * be read, or, once answered, the engine's reason for the empty board or else the rail's own text.
 */
export function emptyBoardNote(
  read: BoardRead,
  error: string | undefined,
  texts: { failed: string; empty: string },
): string | null {
  if (read === "pending") return null;
  if (read === "failed") return texts.failed;
  return error || texts.empty;
}

export function cutError(text: string, max = 26): string {
  return text.length > max ? `${text.slice(0, max)}…` : text;
}

/** 1-based place of the asset among its class by 20-day change, or null when not among them. */
export function peerRank(peers: readonly MacroAsset[], asset: MacroAsset): number | null {
  const ranked = [...peers].sort((a, b) => (b.chg20 ?? 0) - (a.chg20 ?? 0));
  const at = ranked.findIndex((p) => p.key === asset.key);
  return at < 0 ? null : at + 1;
}

export const macroRanges: readonly { count: number; label: string }[] = [
  { count: 60, label: "3 月" },
  { count: 120, label: "半年" },
  { count: 250, label: "1 年" },
  { count: 750, label: "3 年" },
];

export interface RangeButton {
  label: string;
  count: number;
  active: boolean;
}

/** Range buttons of a history of `total` bars while `shown` of them are drawn. */
export function rangeButtons(total: number, shown: number): RangeButton[] {
  if (total <= 60) return [];
  return [...macroRanges.filter((r) => r.count < total), { count: total, label: "全部" }].map(
    (r) => ({ ...r, active: Math.abs(shown - r.count) < 1 }),
  );
}

/** "共 E 根", with the first year of a long history. */
export function barCountLine(total: number, firstDate: string | undefined): string {
  const base = `共 ${total} 根`;
  return total >= 1000 && firstDate ? `${base} · ${firstDate.slice(0, 4)} 起` : base;
}

export const ytdBaseLine = (ytdFrom: string | undefined): string =>
  ytdFrom ? `基期 ${ytdFrom.slice(5)}` : "无基期";
