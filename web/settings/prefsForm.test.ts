import type { Prefs } from "../foundation/replies";
import {
  amountDigits,
  capDigits,
  capFromDigits,
  isDirty,
  readSizing,
  settingsSubtitle,
  sizingSourceText,
  toggleAlertLevel,
} from "./prefsForm";
import { defaultPrefs } from "./prefsStore";

describe("toggleAlertLevel", () => {
  it.each([
    [["high", "normal", "low"], "normal", ["high", "low"]],
    [["high"], "low", ["high", "low"]],
    [["high"], "high", ["high"]],
  ])("%j toggling %s gives %j", (levels, level, want) => {
    expect(toggleAlertLevel(levels, level)).toEqual(want);
  });
});

describe("field filters", () => {
  it.each([
    ["12a,3 4", "1234", "12"],
    ["123456789012", "12345678901", "12"],
    ["7", "7", "7"],
    ["", "", ""],
    ["00", "0", "0"],
    ["0070", "70", "70"],
  ])("%j keeps amount %j and cap %j", (typed, amount, cap) => {
    expect(amountDigits(typed)).toBe(amount);
    expect(capDigits(typed)).toBe(cap);
  });

  it("reads a single cap digit as a fraction", () => {
    expect(capFromDigits("7")).toBe(0.07);
    expect(capFromDigits("")).toBeNull();
  });
});

describe("isDirty", () => {
  const stored = structuredClone(defaultPrefs) as Prefs;
  const { alert_scope, quiet_hours, ...rest } = stored;
  it.each<[string, Prefs | null, boolean]>([
    ["no working copy", null, false],
    ["the same copy", structuredClone(stored), false],
    ["another key order", { ...rest, quiet_hours: { ...quiet_hours }, alert_scope }, false],
    [
      "nested keys in another order",
      {
        ...stored,
        quiet_hours: { end: quiet_hours.end, start: quiet_hours.start, enabled: false },
      },
      false,
    ],
    [
      "a level switched off and on again",
      { ...stored, alert_levels: ["high", "low", "normal"] },
      false,
    ],
    ["a level fewer", { ...stored, alert_levels: ["high", "low"] }, true],
    ["another scope", { ...stored, alert_scope: "watched" }, true],
    ["a quiet time changed", { ...stored, quiet_hours: { ...quiet_hours, start: "22:00" } }, true],
    ["an amount set", { ...stored, order_amount: 50000 }, true],
    ["an amount of 0 is not empty", { ...stored, order_amount: 0 }, true],
  ])("%s: %s", (_, working, want) => {
    expect(isDirty(working, stored)).toBe(want);
  });
});

describe("readSizing", () => {
  const ratios = [
    "config_max_total_premium_pct",
    "premium_pct",
    "max_total_premium_pct",
    "min_fill_ratio",
  ] as const;

  it.each([
    [0.2, 0.2],
    [1e306, 1e306],
    // Shown in per cent, these would read "Infinity%".
    [1e308, null],
    [-1e308, null],
  ])("reads a ratio of %d as %s", (sent, want) => {
    const sizing = readSizing(Object.fromEntries(ratios.map((key) => [key, sent])));
    for (const key of ratios) expect(sizing?.[key]).toBe(want);
  });
});

describe("texts", () => {
  it.each([
    [{ source: "prefs" }, "（设置页里这个数）"],
    [{ source: "config" }, "（来自 config/trading.yaml）"],
    [{ source: "pct", premium_pct: 0.05 }, "（权益 × 5%）"],
    [{ source: "other" }, "（引擎没接账本）"],
    [null, "（引擎没接账本）"],
  ])("sizing source %j", (sizing, want) => {
    expect(sizingSourceText(sizing as never)).toBe(want);
  });

  it.each([
    [true, 0, 0, "有未保存的改动"],
    [false, 1000, 4999, "已保存 · 手机端同步生效"],
    [false, 1000, 5000, "提醒存引擎 · 连接存本机"],
    [false, 0, 100, "提醒存引擎 · 连接存本机"],
  ])("subtitle dirty=%s saved=%d now=%d", (dirty, savedAt, now, want) => {
    expect(settingsSubtitle(dirty, savedAt, now)).toBe(want);
  });
});
