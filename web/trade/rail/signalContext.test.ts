import { formatSignalContext } from "./signalContext";

it.each([
  [
    { ema20: 574.2, rsi14: 58.3, atr14: 6.4, vol_ratio: 1.9 },
    "ema20 574 · rsi14 58.30 · atr14 6.40 · vol_ratio 1.90",
  ],
  [{ level: 4912, rsi14: null }, "level 4,912"],
  [{ drift: -150.6, tiny: -0.004 }, "drift -151 · tiny -0.00"],
  [{}, ""],
  [undefined, ""],
])("%o reads %s", (context, want) => {
  expect(formatSignalContext(context)).toBe(want);
});
