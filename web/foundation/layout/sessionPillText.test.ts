import type { MarketSessionView } from "../marketSession";
import { sessionPillText } from "./sessionPillText";

const view = (fields: Partial<MarketSessionView>): MarketSessionView => ({
  state: "open",
  label: "日盘",
  scope: "commodity",
  note: "",
  remaining: null,
  ...fields,
});

describe("sessionPillText", () => {
  it("shows no pill while the session is unknown", () => {
    expect(sessionPillText(view({ state: "unknown" }))).toBeNull();
  });

  it.each([
    [
      "open with a countdown",
      { remaining: 1500, next_label: "距午休" },
      "交易中 · 日盘",
      "距午休 25 分",
    ],
    ["open without next_label", { remaining: 1500 }, "交易中 · 日盘", "距收盘 25 分"],
    ["open, countdown unknown", { next_label: "距收盘" }, "交易中 · 日盘", "距收盘"],
    [
      "break",
      { state: "break", label: "午休", next_label: "13:30 开盘", remaining: 600 },
      "午休",
      "13:30 开盘",
    ],
    ["closed without next_label", { state: "closed", label: "已收盘" }, "已收盘", ""],
  ] as const)("%s", (_, fields, main, secondary) => {
    expect(sessionPillText(view(fields))).toMatchObject({ main, secondary });
  });

  it.each([
    [
      "holiday without a night session",
      { state: "holiday", trading_day: "2026-10-15" },
      "交易日 2026-10-15 · 今天不开夜盘",
    ],
    [
      "holiday with a night session",
      { state: "holiday", trading_day: "2026-10-15", night_opens_ts: 1 },
      "交易日 2026-10-15",
    ],
    ["holiday without a trading day", { state: "holiday" }, "今天不开夜盘"],
    ["open", { trading_day: "2026-10-15" }, "交易日 2026-10-15"],
    ["nothing known", {}, ""],
  ] as const)("tooltip: %s", (_, fields, tooltip) => {
    expect(sessionPillText(view(fields))?.tooltip).toBe(tooltip);
  });
});
