import { colors } from "../../foundation/theme";
import {
  formatUnitChange,
  heatBackground,
  marketChangeColor,
  marketFormatNumber,
  marketFormatPct,
  priceDigits,
  scaleOf,
} from "./marketFormat";

describe("market number formats", () => {
  it.each<[string, string, string]>([
    ["grouped", marketFormatNumber(12345.678), "12,345.68"],
    ["chosen decimals", marketFormatNumber(1.5, 0), "2"],
    ["missing", marketFormatNumber(null), "--"],
    ["not finite", marketFormatNumber(Infinity), "--"],
    ["positive percent", marketFormatPct(1.234), "+1.23%"],
    ["negative percent", marketFormatPct(-0.5, 1), "-0.5%"],
    ["zero percent has no sign", marketFormatPct(0), "0.00%"],
    ["missing percent", marketFormatPct(undefined), "--"],
    ["NaN percent", marketFormatPct(NaN), "--"],
    ["percent just below 1e21", marketFormatPct(-1e20, 0), "-100000000000000000000%"],
    ["percent of 1e21", marketFormatPct(1e21), "--"],
    ["percent of -1e300", marketFormatPct(-1e300, 1), "--"],
    ["percent change", formatUnitChange(1.234, "%"), "+1.23%"],
    ["amount change", formatUnitChange(-35.4, "元"), "-35 元"],
    ["amount change with suffix", formatUnitChange(-35.4, "", " 元/吨"), "-35 元/吨"],
    ["amount change of 1e21", formatUnitChange(1e21, "元"), "--"],
    ["percent change of -1e25", formatUnitChange(-1e25, "%"), "--"],
  ])("%s", (_name, got, want) => expect(got).toBe(want));

  it.each<[number | null | undefined, string]>([
    [2, colors.up],
    [-2, colors.down],
    [0, colors.text3],
    [null, colors.text3],
    [NaN, colors.text3],
  ])("colours %s", (value, want) => expect(marketChangeColor(value)).toBe(want));

  it.each<[number | null, number]>([
    [1234.5, 1],
    [1000, 1],
    [123.45, 2],
    [1.2345, 3],
    [0.012345, 5],
    [-2500, 1],
    [null, 5],
  ])("price %s gets %i decimals", (price, want) => expect(priceDigits(price)).toBe(want));

  it.each<[number, number, string]>([
    [0.5, 1, "rgba(245,71,92,0.15)"],
    [-4, 2, "rgba(34,197,94,0.3)"],
    [0, 5, "rgba(245,71,92,0)"],
  ])("heat of %s at scale %s", (value, scale, want) =>
    expect(heatBackground(value, scale)).toBe(want),
  );

  it("scales by the largest absolute value, at least 1", () => {
    expect(scaleOf([0.5, -0.2, null])).toBe(1);
    expect(scaleOf([3, -7, undefined])).toBe(7);
  });
});
