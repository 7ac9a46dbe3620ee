import type { MacroAsset, MacroBoard } from "../../foundation/replies";
import { asset } from "./macroFixture";
import {
  barCountLine,
  currentItem,
  cutError,
  emptyBoardNote,
  groupByClass,
  peerRank,
  railAssets,
  rangeButtons,
  shownGroups,
  ytdBaseLine,
} from "./marketFrame";

const board = (assets: MacroAsset[], missing: MacroBoard["missing"] = []): MacroBoard => ({
  assets,
  missing,
  asof: "2026-12-16",
});

describe("grouping the macro board", () => {
  it("keeps class order, loaded before missing, and other groups out of the rail", () => {
    const groups = groupByClass(
      board(
        [asset("WTI", "能源"), asset("SPX", "权益"), asset("X", "其他"), asset("CSI300", "权益")],
        [{ key: "VIX", name: "波动率", group: "权益", error: "超时" }],
      ),
    );
    const shown = shownGroups(groups);
    expect(shown.map((g) => g.name)).toEqual(["权益", "能源"]);
    expect(shown[0]!.assets.map((a) => a.key)).toEqual(["SPX", "CSI300"]);
    expect(shown[0]!.missing.map((m) => m.key)).toEqual(["VIX"]);
    expect(railAssets(groups).map((a) => a.key)).toEqual(["SPX", "CSI300", "WTI"]);
  });

  it("makes the first loaded asset of a later class current when the first class is all missing", () => {
    const groups = groupByClass(
      board([asset("AU", "贵金属")], [{ key: "SPX", name: "标普", group: "权益", error: "无" }]),
    );
    const first = shownGroups(groups)[0]!;
    expect([first.name, first.assets.length, first.missing.length]).toEqual(["权益", 0, 1]);
    expect(currentItem(railAssets(groups), (a) => a.key, undefined)?.key).toBe("AU");
  });

  it("has no current asset with only missing entries", () => {
    const groups = groupByClass(board([], [{ key: "A", name: "A", group: "权益", error: "x" }]));
    expect(currentItem(railAssets(groups), (a) => a.key, "A")).toBeNull();
  });
});

describe("frame helpers", () => {
  it.each<[number, string]>([
    [30, "一二三四五六七八九十一二三四五六七八九十一二三四五六…"],
    [26, "一二三四五六七八九十一二三四五六七八九十一二三四五六"],
  ])("cuts an error of %i characters", (length, want) =>
    expect(cutError("一二三四五六七八九十".repeat(3).slice(0, length))).toBe(want),
  );

  it("falls back to the first item when the selection is gone", () => {
    const items = [{ id: "a" }, { id: "b" }];
    expect(currentItem(items, (i) => i.id, "b")?.id).toBe("b");
    expect(currentItem(items, (i) => i.id, "gone")?.id).toBe("a");
  });

  it("ranks peers by 20-day change, missing as 0", () => {
    const peers = [
      asset("A", "g", { chg20: 1 }),
      asset("B", "g", { chg20: null }),
      asset("C", "g", { chg20: 5 }),
    ];
    expect(peerRank(peers, peers[0]!)).toBe(2);
    expect(peerRank(peers, asset("Z", "g"))).toBeNull();
  });

  it.each<[string, number, number, string[], string | null]>([
    ["300 bars", 300, 120, ["3 月", "半年", "1 年", "全部"], "半年"],
    ["zoomed to 250", 300, 250, ["3 月", "半年", "1 年", "全部"], "1 年"],
    ["all shown", 1200, 1200, ["3 月", "半年", "1 年", "3 年", "全部"], "全部"],
    ["60 bars", 60, 60, [], null],
  ])("range buttons of %s", (_name, total, shown, labels, active) => {
    const buttons = rangeButtons(total, shown);
    expect(buttons.map((b) => b.label)).toEqual(labels);
    expect(buttons.find((b) => b.active)?.label ?? null).toBe(active);
  });

  it.each<[number, string | undefined, string]>([
    [1200, "2021-03-01", "共 1200 根 · 2021 起"],
    [999, "2021-03-01", "共 999 根"],
  ])("count line of %i bars", (total, first, want) =>
    expect(barCountLine(total, first)).toBe(want),
  );

  it.each([
    ["2025-01-02", "基期 01-02"],
    ["", "无基期"],
  ])("year-to-date base %s", (from, want) => expect(ytdBaseLine(from)).toBe(want));
});

describe("the note of a rail without items", () => {
  const texts = { failed: "取不到", empty: "没有" };
  it.each<[string, Parameters<typeof emptyBoardNote>[0], string | undefined, string | null]>([
    ["first read", "pending", undefined, null],
    ["failed read", "failed", undefined, "取不到"],
    ["empty board", "answered", undefined, "没有"],
    ["empty board with a blank reason", "answered", "", "没有"],
    ["empty board with the engine's reason", "answered", "库未建", "库未建"],
  ])("%s", (_name, read, error, want) => {
    expect(emptyBoardNote(read, error, texts)).toBe(want);
  });
});
