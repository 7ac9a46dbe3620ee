import { colors } from "./theme";
import {
  closeFractionLabel,
  formatAgo,
  formatClock,
  formatDate,
  formatDuration,
  formatMs,
  formatNumber,
  formatSignedPercent,
  signColor,
} from "./format";

const now = 1_700_000_000;
// 2024-01-01 16:30 UTC is already 2024-01-02 on the market clock, and still the 1st in New York.
const afterMarketMidnight = 1_704_126_600;

beforeAll(() => {
  // The market-clock cases only prove something when the machine is not at UTC+8.
  expect(new Date(afterMarketMidnight * 1000).getTimezoneOffset()).not.toBe(-480);
});

describe("formatters", () => {
  it.each<[string, () => string, string]>([
    ["formatClock(0)", () => formatClock(0), "08:00"],
    ["formatClock(1.7e9)", () => formatClock(now), "06:13"],
    ["formatDate(1.7e9)", () => formatDate(now), "2023-11-15"],
    ["formatClock past market midnight", () => formatClock(afterMarketMidnight), "00:30"],
    ["formatDate past market midnight", () => formatDate(afterMarketMidnight), "2024-01-02"],
    ["formatClock before market midnight", () => formatClock(afterMarketMidnight - 1801), "23:59"],
    [
      "formatDate before market midnight",
      () => formatDate(afterMarketMidnight - 1801),
      "2024-01-01",
    ],
    ["formatClock(null)", () => formatClock(null), "--"],
    ["formatDate(NaN)", () => formatDate(NaN), "--"],

    ["formatAgo 59 s", () => formatAgo(now - 59, now), "刚刚"],
    ["formatAgo 59.9 s", () => formatAgo(now - 59.9, now), "刚刚"],
    ["formatAgo 60 s", () => formatAgo(now - 60, now), "1 分钟前"],
    ["formatAgo 3599 s", () => formatAgo(now - 3599, now), "59 分钟前"],
    ["formatAgo 1 h", () => formatAgo(now - 3600, now), "1 小时前"],
    ["formatAgo 1 day", () => formatAgo(now - 86_400, now), "1 天前"],
    ["formatAgo just under 7 days", () => formatAgo(now - 604_799, now), "6 天前"],
    ["formatAgo 7 days", () => formatAgo(now - 604_800, now), "2023-11-08"],
    ["formatAgo future", () => formatAgo(now + 500, now), "刚刚"],
    ["formatAgo missing", () => formatAgo(undefined, now), "--"],
    ["formatAgo infinite", () => formatAgo(Infinity, now), "--"],
    ["formatAgo against the clock", () => formatAgo(Date.now() / 1000 - 7200), "2 小时前"],

    ["formatDuration 59", () => formatDuration(59), "59 秒"],
    ["formatDuration 60", () => formatDuration(60), "1 分"],
    ["formatDuration 3600", () => formatDuration(3600), "1 小时 0 分"],
    ["formatDuration 7290", () => formatDuration(7290), "2 小时 1 分"],
    ["formatDuration 0.4", () => formatDuration(0.4), "0 秒"],
    ["formatDuration 0", () => formatDuration(0), "0 分"],
    ["formatDuration -5", () => formatDuration(-5), "0 分"],
    ["formatDuration null", () => formatDuration(null), "0 分"],
    ["formatDuration 1e25", () => formatDuration(1e25), "--"],

    ["formatMs 320", () => formatMs(320), "320ms"],
    ["formatMs 999.6", () => formatMs(999.6), "1000ms"],
    ["formatMs 1000", () => formatMs(1000), "1.0s"],
    ["formatMs 5000", () => formatMs(5000), "5.0s"],
    ["formatMs 12345", () => formatMs(12_345), "12.3s"],
    ["formatMs 1e25", () => formatMs(1e25), "--"],
    ["formatMs -1e21", () => formatMs(-1e21), "--"],

    ["formatNumber default digits", () => formatNumber(78_240.5), "78,240.50"],
    ["formatNumber 0 digits", () => formatNumber(78_240.5, 0), "78,241"],
    ["formatNumber negative", () => formatNumber(-1_234_567.891, 1), "-1,234,567.9"],
    ["formatNumber null", () => formatNumber(null), "--"],
    ["formatNumber infinite", () => formatNumber(-Infinity), "--"],
    ["formatNumber tiny loss keeps its sign", () => formatNumber(-0.001), "-0.00"],

    ["formatSignedPercent gain", () => formatSignedPercent(1.85), "+1.85%"],
    ["formatSignedPercent loss", () => formatSignedPercent(-1.24), "-1.24%"],
    ["formatSignedPercent zero", () => formatSignedPercent(0), "0.00%"],
    ["formatSignedPercent no grouping", () => formatSignedPercent(12_345.678), "+12345.68%"],
    ["formatSignedPercent suffix", () => formatSignedPercent(0.5, " pt"), "+0.50 pt"],
    ["formatSignedPercent NaN", () => formatSignedPercent(NaN), "--"],
    ["formatSignedPercent infinite", () => formatSignedPercent(Infinity), "--"],
    [
      "formatSignedPercent just below 1e21",
      () => formatSignedPercent(1e20),
      "+100000000000000000000.00%",
    ],
    ["formatSignedPercent 1e21", () => formatSignedPercent(1e21), "--"],
    ["formatSignedPercent -3e25", () => formatSignedPercent(-3e25, " pt"), "--"],

    ["signColor up", () => signColor(0.01), colors.up],
    ["signColor down", () => signColor(-3), colors.down],
    ["signColor zero", () => signColor(0), colors.text3],
    ["signColor NaN", () => signColor(NaN), colors.text3],
    ["signColor missing", () => signColor(undefined), colors.text3],

    ["closeFractionLabel 0.333", () => closeFractionLabel(0.333), "平1/3"],
    ["closeFractionLabel 0.25", () => closeFractionLabel(0.25), "平1/4"],
    ["closeFractionLabel 0.5", () => closeFractionLabel(0.5), "平1/2"],
    ["closeFractionLabel 0.667", () => closeFractionLabel(0.667), "平2/3"],
    ["closeFractionLabel 0.75", () => closeFractionLabel(0.75), "平3/4"],
    ["closeFractionLabel 0.4", () => closeFractionLabel(0.4), "平40%"],
    ["closeFractionLabel 0", () => closeFractionLabel(0), "平0%"],
    ["closeFractionLabel 0.998", () => closeFractionLabel(0.998), "平100%"],
    ["closeFractionLabel 0.999", () => closeFractionLabel(0.999), "全平"],
    ["closeFractionLabel 1", () => closeFractionLabel(1), "全平"],
    ["closeFractionLabel missing", () => closeFractionLabel(null), "全平"],
    ["closeFractionLabel -1e30", () => closeFractionLabel(-1e30), "平--"],
  ])("%s", (_, format, want) => {
    expect(format()).toBe(want);
  });
});

describe("formatNumber", () => {
  it("writes every figure as the zh-CN number format does", () => {
    // Halves that are exact in binary, halves that are not, boundaries of the grouping, signs.
    const fixed = [
      0, -0, 0.5, 1.5, 2.5, -2.5, 0.125, 1.005, 2.675, 999.995, 999_999.5, 1e-7, -1e-7,
    ];
    const large = [999, 1000, 123_456.789, 1_234_567.891, 2 ** 53, 2 ** 70, 1e20, 1e21, 3.2e25];
    let seed = 7;
    const random = () => ((seed = (seed * 48_271) % 2_147_483_647) / 2_147_483_647 - 0.5) * 2;
    const drawn = Array.from({ length: 400 }, (_, i) => random() * 10 ** (i % 10));
    for (const value of [...fixed, ...large, ...drawn]) {
      for (const digits of [0, 1, 2, 3, 4]) {
        const locale = new Intl.NumberFormat("zh-CN", {
          minimumFractionDigits: digits,
          maximumFractionDigits: digits,
        });
        expect(formatNumber(value, digits), `${value} to ${digits}`).toBe(locale.format(value));
      }
    }
  });
});
