import {
  amountDigits,
  capDigits,
  capFromDigits,
  isDirty,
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
  it("compares serialisations, so key order counts", () => {
    const copy = structuredClone(defaultPrefs);
    expect(isDirty(null, copy)).toBe(false);
    expect(isDirty(copy, defaultPrefs)).toBe(false);
    const { alert_scope, ...rest } = copy;
    expect(isDirty({ ...rest, alert_scope }, defaultPrefs)).toBe(true);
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
