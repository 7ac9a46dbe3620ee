import type { ScreenRow } from "../foundation/records";
import { colors } from "../foundation/theme";
import {
  filterHitCount,
  filterScreenRows,
  formatMomentumPrice,
  nearExpiryColor,
  screenerChatLink,
  screenerHeaders,
  shortBoardStart,
  spreadSeparators,
} from "./screeners";

const row = (over: Partial<ScreenRow>): ScreenRow => ({
  symbol: "CN.SHFE.rb2601",
  name: "螺纹",
  direction: "long",
  metric: "+1.2%",
  reason: "",
  filter_id: "momentum",
  trading_day: "2026-10-16",
  ...over,
});

describe("screenerHeaders", () => {
  it.each([
    ["momentum", "期货多空动量榜"],
    ["near-expiry", "期权临期品种"],
    ["focussed", "今日重点品种"],
    ["my-own", "今日重点品种"],
    ["constructor", "今日重点品种"],
  ])("%s is titled %s", (id, title) => {
    expect(screenerHeaders(id).title).toBe(title);
  });
});

describe("momentum board", () => {
  it.each([
    ["the first row already negative", [-1, -2], 0],
    ["negative after positives", [3, 0, -0.5, -2], 2],
    ["no negative row; 0 is not negative", [2, 0], -1],
    ["a missing figure counts as 0", [undefined, -1], 1],
  ] as const)("short side starts: %s", (_, pcts, want) => {
    expect(shortBoardStart(pcts.map((metric_pct) => ({ metric_pct })))).toBe(want);
  });

  it.each([
    [999.5, "999.50"],
    [1000, "1,000"],
    [12345.6, "12,346"],
    [undefined, "—"],
    ["12", "—"],
  ])("price %s shows %s", (price, want) => {
    expect(formatMomentumPrice(price)).toBe(want);
  });
});

describe("spreadSeparators", () => {
  it("opens a section where the sector changes and is not empty", () => {
    const rows = ["A", "A", undefined, "B", "B"].map((sector) => row({ sector }));
    expect(spreadSeparators(rows)).toEqual(["A", null, null, "B", null]);
  });

  it("opens the same sector again after a gap of rows without one", () => {
    const rows = ["A", "", "A"].map((sector) => row({ sector }));
    expect(spreadSeparators(rows)).toEqual(["A", null, "A"]);
  });
});

describe("near expiry", () => {
  it.each([
    [0, colors.up],
    [1, colors.up],
    [3, colors.warn],
    [4, colors.text2],
  ])("%i days left is coloured %s", (days, want) => {
    expect(nearExpiryColor(days)).toBe(want);
  });

  it.each([
    ["near-expiry with products counts products", "near-expiry", 3, 2, 2],
    ["near-expiry without products counts rows", "near-expiry", 3, 0, 3],
    ["another filter counts rows", "momentum", 3, 2, 3],
  ])("%s", (_, id, rows, products, want) => {
    expect(filterHitCount(Array(rows), Array(products), id, id)).toBe(want);
  });

  it("gives no count to a tab that is not selected", () => {
    expect(filterHitCount([1, 2], [], "spread", "momentum")).toBe(0);
  });
});

describe("filterScreenRows", () => {
  const rows = [
    row({ name: "螺纹钢", symbol: "CN.SHFE.rb2601" }),
    row({ name: "白银期权", symbol: "CN.SHFE.ag2612C", product: "AG" }),
    row({ name: "豆粕", symbol: "CN.DCE.m2601" }),
  ];
  it.each([
    ["an empty query keeps every row", "", 3],
    ["blanks around the query are ignored", "  rb  ", 1],
    ["case does not matter", "SHFE", 2],
    ["the product is searched too", "ag", 1],
    ["the name", "豆粕", 1],
    ["no match", "zz", 0],
  ])("%s", (_, query, count) => {
    expect(filterScreenRows(rows, query)).toHaveLength(count);
  });
});

describe("screenerChatLink", () => {
  it("asks about the symbol and its reason, with scope, reference and symbol", () => {
    expect(screenerChatLink({ symbol: "CN.SHFE.rb2601", reason: "突破 & 放量" })).toBe(
      "/ai?q=CN.SHFE.rb2601%20%E7%AA%81%E7%A0%B4%20%26%20%E6%94%BE%E9%87%8F&scope=cross" +
        "&ref=market%3ACN.SHFE.rb2601&sym=CN.SHFE.rb2601",
    );
  });

  it("asks about the symbol alone when the row has no reason", () => {
    const link = screenerChatLink({ symbol: "US.NASDAQ.XNVDA", reason: "" });
    expect(new URLSearchParams(link.split("?")[1]).get("q")).toBe("US.NASDAQ.XNVDA");
    expect(link).not.toContain("auto");
  });
});
