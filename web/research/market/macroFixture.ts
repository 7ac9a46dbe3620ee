import type { MacroAsset } from "../../foundation/replies";

/** A macro asset for tests: flat, with every change 0 unless given. */
export const asset = (key: string, group: string, over: Partial<MacroAsset> = {}): MacroAsset => ({
  key,
  name: key,
  group,
  src: "",
  last: 1,
  chg1: 0,
  chg5: 0,
  chg20: 0,
  chg60: 0,
  chg120: 0,
  ytd: 0,
  ytd_from: "",
  ytd_partial: false,
  asof: "",
  spark: [],
  bars: [],
  ma5: [],
  ma10: [],
  ma20: [],
  ...over,
});
