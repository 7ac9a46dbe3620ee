import type { Prefs } from "../foundation/replies";
import {
  amountDigits,
  amountText,
  capDigits,
  capFromDigits,
  capText,
  followEngine,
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

  it.each([
    [null, "", ""],
    [0, "0", "0"],
    [50000, "50000", "5000000"],
    [0.3, "0", "30"],
    [1e20, "100000000000000000000", ""],
    // From 1e21 on a number prints in exponent form, as "1e+21"; a cap in per cent from 1e19 on.
    [1e19, "10000000000000000000", ""],
    [1e21, "", ""],
    [-1e21, "", ""],
  ])("writes %d as amount %j and cap %j", (value, amount, cap) => {
    expect(amountText(value)).toBe(amount);
    expect(capText(value)).toBe(cap);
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

describe("followEngine", () => {
  const base: Prefs = {
    ...(structuredClone(defaultPrefs) as Prefs),
    alert_levels: ["high", "low"],
    quiet_hours: { enabled: false, start: "22:00", end: "06:00" },
    badge_mode: "dot",
  };
  const quiet = (patch: Partial<Prefs["quiet_hours"]>) => ({
    quiet_hours: { ...base.quiet_hours, ...patch },
  });
  it.each<[string, Partial<Prefs>, Partial<Prefs>, Partial<Prefs>]>([
    ["a field left alone follows", {}, { badge_mode: "off" }, { badge_mode: "off" }],
    [
      "an edited field stays",
      { badge_mode: "unread" },
      { badge_mode: "off" },
      { badge_mode: "unread" },
    ],
    [
      "a field set back to its base follows",
      { badge_mode: "dot" },
      { badge_mode: "off" },
      { badge_mode: "off" },
    ],
    [
      "levels switched off and on again follow",
      { alert_levels: ["low", "high"] },
      { alert_levels: ["high"] },
      { alert_levels: ["high"] },
    ],
    [
      "a quiet time left alone follows beside the switch the user turned on",
      quiet({ enabled: true }),
      quiet({ start: "21:00" }),
      quiet({ enabled: true, start: "21:00" }),
    ],
    [
      "a quiet time edited stays",
      quiet({ start: "23:00" }),
      quiet({ start: "21:00", end: "07:00" }),
      quiet({ start: "23:00", end: "07:00" }),
    ],
  ])("%s", (_, edits, change, want) => {
    const got = followEngine({ ...base, ...edits }, [base], { ...base, ...change });
    expect(got).toEqual({ ...base, ...want });
  });

  it("hands back the same object when nothing changes", () => {
    const working = { ...base, badge_mode: "unread" };
    expect(followEngine(working, [base], { ...base, badge_mode: "off" })).toBe(working);
  });

  // After a save: the bases are the copy the edit started from and the copy sent.
  it.each<[string, Partial<Prefs>, Partial<Prefs>, Partial<Prefs>, Partial<Prefs>]>([
    ["a field left alone takes the answer", {}, {}, { badge_mode: "off" }, { badge_mode: "off" }],
    [
      "an edit the engine did not keep stays",
      { badge_mode: "unread" },
      { badge_mode: "unread" },
      {},
      { badge_mode: "unread" },
    ],
    [
      "an edit made while the save was on its way stays, even back to the base",
      {},
      { badge_mode: "unread" },
      { badge_mode: "unread" },
      {},
    ],
  ])("after a save, %s", (_, edits, sent, answer, want) => {
    const got = followEngine({ ...base, ...edits }, [base, { ...base, ...sent }], {
      ...base,
      ...answer,
    });
    expect(got).toEqual({ ...base, ...want });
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
    [-1e18, -1e18],
    // Shown in per cent, these would read "1e+21%" and the like, or "Infinity%".
    [1e19, null],
    [1e306, null],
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
    [{ source: "pct", premium_pct: 0 }, "（权益 × 0%）"],
    [readSizing({ source: "pct" }), "（权益 × —）"],
    [readSizing({ source: "pct", premium_pct: 1e19 }), "（权益 × —）"],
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
