import type { Position, TradeSnapshot } from "../../foundation/records";
import type { CloseAllResult } from "../../foundation/replies";
import {
  closeAllNotice,
  closeBody,
  contractCode,
  daysToExpiry,
  formatSignedYuan,
  formatWan,
  signedPercentText,
  lotsForAmount,
  lotsForFraction,
  nextSort,
  premiumRoomTile,
  premiumShareText,
  sortPositions,
  todayPnlTile,
} from "./paperMath";

describe("lotsForFraction", () => {
  it.each([
    [1, 1 / 3, 1],
    [1, 0.5, 1],
    [5, 1 / 3, 2],
    [5, 0.5, 3],
    [6, 1 / 3, 2],
    [6, 0.5, 3],
    [0, 1 / 3, 1],
    [undefined, 0.5, 1],
    [-4, 0.5, 2],
  ])("held %s × %s → %s lots", (held, fraction, want) => {
    expect(lotsForFraction(held, fraction)).toBe(want);
  });
});

describe("closeBody", () => {
  it.each([
    [undefined, {}],
    [1, {}],
    [0.5, { ratio: 0.5 }],
    [1 / 3, { ratio: 1 / 3 }],
  ])("ratio %s sends %j", (ratio, want) => {
    expect(closeBody(ratio)).toEqual(want);
  });
});

describe("formatters", () => {
  it.each([
    [1234.5, "+¥1,234.50"],
    [-88, "-¥88.00"],
    [0, "¥0.00"],
    [null, "--"],
    [Number.NaN, "--"],
  ])("formatSignedYuan(%s) = %s", (v, want) => expect(formatSignedYuan(v)).toBe(want));

  it.each([
    [23456, "2.3 万"],
    [-12000, "-1.2 万"],
    [9999.6, "10000"],
    [12.4, "12"],
    [1e25, "--"],
    [Infinity, "--"],
  ])("formatWan(%s) = %s", (v, want) => expect(formatWan(v)).toBe(want));

  it.each([
    [5, "+5.00%"],
    [0, "+0.00%"],
    [-1.234, "-1.23%"],
    [1e21, "--"],
    [-Infinity, "--"],
  ])("signedPercentText(%s) = %s", (v, want) => expect(signedPercentText(v)).toBe(want));

  it.each([
    ["CN.SHFE.au2610", "au2610"],
    ["au2610C600", "au2610C600"],
    ["", "--"],
    [undefined, "--"],
  ])("contractCode(%s) = %s", (v, want) => expect(contractCode(v)).toBe(want));

  it.each([
    [50000, 125, 10, "≈ 40 手"],
    [50000, 125, undefined, ""],
    [50000, 125, 0, ""],
    [0, 125, 10, ""],
    [50000, null, 10, ""],
  ])("lotsForAmount(%s, %s, %s) = %j", (amount, price, mult, want) => {
    expect(lotsForAmount(amount, price, mult)).toBe(want);
  });

  it("counts days to a local midnight, never below 0", () => {
    const now = new Date(2026, 2, 10, 15, 0).getTime();
    expect(daysToExpiry("2026-03-12", now)).toBe("2");
    expect(daysToExpiry("2026-03-01", now)).toBe("0");
    expect(daysToExpiry("soon", now)).toBe("--");
    expect(daysToExpiry(undefined, now)).toBe("--");
  });
});

const snap = (over: Partial<TradeSnapshot> = {}): TradeSnapshot => ({
  live: true,
  cash: 50000,
  equity: 100000,
  position_value: 0,
  unrealized_pnl: 0,
  realized_pnl_today: 0,
  realized_pnl_total: 0,
  positions: [],
  instrument: "option",
  ...over,
});

describe("account tiles", () => {
  it("takes today's equity basis when the engine has the previous close", () => {
    const tile = todayPnlTile(
      snap({ today: { basis: "equity", pnl: 120, realized: 20, unrealized: 100, prev_day: 0 } }),
    );
    expect(tile.label).toBe("今日盈亏（含浮动）");
    expect(tile.value).toBe(120);
  });

  it("falls back to realised plus floating without a previous close", () => {
    const tile = todayPnlTile(snap({ realized_pnl_today: 10, unrealized_pnl: -30 }));
    expect(tile.label).toBe("盈亏（开仓至今）");
    expect(tile.value).toBe(-20);
    expect(tile.sub.endsWith('算不出"仅今日"')).toBe(true);
  });

  it.each([
    [{ premium_room: 0, premium_used: 60000, premium_cap: 50000 }, "现金够，但额度已超 ¥1.0 万"],
    [{ premium_room: 0, premium_used: 100 }, "已满，新信号会被拒"],
    [{ premium_room: 500, premium_cap_pct: 0.3, premium_cap: 30000 }, "上限 30% · ¥30,000.00"],
    [{ premium_room: 500 }, "上限 口径未取到"],
    [{ premium_room: 0, premium_used: 1.7e308, premium_cap: -1.7e308 }, "现金够，但额度已超 ¥--"],
  ])("room tile %j", (over, sub) => expect(premiumRoomTile(snap(over)).sub).toBe(sub));

  it("blames a floating loss when premium exceeds equity", () => {
    const text = premiumShareText(
      snap({ equity: 10000, premium_used: 12000, unrealized_pnl: -23456 }),
    );
    expect(text).toBe("占权益 120.0% · 浮亏 ¥2.3 万所致");
    expect(premiumShareText(snap({ premium_used: undefined }))).toBe("买权最大亏损 = 权利金");
  });
});

describe("sortPositions", () => {
  const pos = (symbol: string, pct: number | null): Position => ({
    symbol,
    name: symbol,
    direction: "long",
    qty: 1,
    avg_price: 1,
    last_price: 1,
    unrealized_pnl: pct,
    unrealized_pct: pct,
  });
  const list = [pos("a", 2), pos("none", null), pos("b", 5), pos("c", -1)];

  it("puts positions without a percent last descending and first ascending", () => {
    const down = nextSort({ key: "pnl", dir: -1 }, "pct");
    expect(sortPositions(list, down).map((p) => p.symbol)).toEqual(["b", "a", "c", "none"]);
    const up = nextSort(down, "pct");
    expect(up.dir).toBe(1);
    expect(sortPositions(list, up).map((p) => p.symbol)).toEqual(["none", "c", "a", "b"]);
  });
});

describe("closeAllNotice", () => {
  const reply = (over: Partial<CloseAllResult>): CloseAllResult => ({
    closed: 0,
    skipped: [],
    results: [],
    ...over,
  });
  it.each<[string, CloseAllResult | null, string, string]>([
    ["null reply", null, "up", "引擎没有响应，一笔都没平"],
    ["engine error", reply({ error: "不在交易时段" }), "up", "不在交易时段"],
    [
      "all locked",
      reply({ skipped: ["a", "b"] }),
      "up",
      "2 笔已锁定，全平跳过了它们（要平就先解锁）",
    ],
    ["all closed", reply({ closed: 3 }), "ok", "已全平 3 笔"],
    [
      "closed and skipped",
      reply({ closed: 2, skipped: ["x"] }),
      "ok",
      "已全平 2 笔，跳过 1 笔锁定",
    ],
    [
      "partly refused",
      reply({
        closed: 1,
        results: [
          { ok: true, code: "a" },
          { ok: false, code: "b", error: "无报价" },
        ],
      }),
      "warn",
      "已平 1 笔，还剩 1 笔没平掉：b：无报价",
    ],
    [
      "all refused",
      reply({
        results: [
          { ok: false, code: "a", error: "休市" },
          { ok: false, code: "b", error: "无报价" },
        ],
      }),
      "up",
      "一笔都没平掉：a：休市；b：无报价",
    ],
    [
      "refused without a reason",
      reply({
        results: [
          { ok: false, code: "a" },
          { ok: false, code: "b", error: "休市" },
        ],
      }),
      "up",
      "一笔都没平掉：a；b：休市",
    ],
  ])("%s", (_name, r, tone, text) => {
    expect(closeAllNotice(r)).toEqual({ tone, text });
  });
});
