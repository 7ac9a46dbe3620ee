// Deterministic market series for the fake engine: the same symbol, timeframe and length always
// give the same prices, placed on a time grid that ends at the engine's clock.

import type { Bar, BarSeries, MacdSeries, SymbolInfo } from "../../foundation/records";
import type { DailyBar } from "../../foundation/replies";

export const timeframeSeconds: Record<string, number> = {
  "1m": 60,
  "5m": 300,
  "15m": 900,
  "30m": 1800,
  "1h": 3600,
  "4h": 14400,
  "1d": 86400,
};

export const fakeSymbols: SymbolInfo[] = [
  {
    uid: "CN.INE.sc2612",
    code: "sc2612",
    name: "原油 2612",
    py: "yuanyou",
    exchange: "INE",
    is_continuous: false,
    price_tick: 0.1,
  },
  {
    uid: "CN.INE.sc",
    code: "sc",
    name: "原油主连",
    py: "yuanyouzhulian",
    exchange: "INE",
    is_continuous: true,
    price_tick: 0.1,
  },
  {
    uid: "CN.CZCE.TA601",
    code: "TA601",
    name: "PTA 601",
    py: "pta",
    exchange: "CZCE",
    is_continuous: false,
    price_tick: 2,
  },
  {
    uid: "CN.SHFE.fu2601",
    code: "fu2601",
    name: "燃料油 2601",
    py: "ranliaoyou",
    exchange: "SHFE",
    is_continuous: false,
    price_tick: 1,
  },
  {
    uid: "CN.SHFE.au2612",
    code: "au2612",
    name: "黄金 2612",
    py: "huangjin",
    exchange: "SHFE",
    is_continuous: false,
    price_tick: 0.02,
  },
  {
    uid: "CN.CZCE.MA601",
    code: "MA601",
    name: "甲醇 601",
    py: "jiachun",
    exchange: "CZCE",
    is_continuous: false,
    price_tick: 1,
  },
  {
    uid: "CRYPTO.OKX.BTC-USDT-SWAP",
    code: "BTC-USDT-SWAP",
    name: "比特币永续",
    py: "bitebi",
    exchange: "OKX",
    is_continuous: false,
    price_tick: 0.1,
  },
  {
    uid: "US.NASDAQ.XNVDA",
    code: "NVDA",
    name: "英伟达",
    py: "yingweida",
    exchange: "NASDAQ",
    is_continuous: false,
    price_tick: 0.01,
  },
];

/** A small stable hash, so every symbol gets its own but repeatable price path. */
export function hashText(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return h >>> 0;
}

function basePrice(symbol: string): number {
  if (/sc/i.test(symbol)) return 578;
  if (/TA/.test(symbol)) return 4900;
  if (/fu/i.test(symbol)) return 3100;
  if (/au/i.test(symbol)) return 620;
  if (/BTC/.test(symbol)) return 98000;
  return 100 + (hashText(symbol) % 5000);
}

const round = (value: number, digits = 2) => Number(value.toFixed(digits));

function priceAt(symbol: string, index: number): number {
  const phase = (hashText(symbol) % 1000) / 100;
  const wave = 0.012 * Math.sin(index / 9 + phase) + 0.005 * Math.sin(index / 2.7 + phase * 2);
  return basePrice(symbol) * (1 + wave);
}

/** Trading day of a close time, by the market's clock (UTC+8). */
export function tradingDayOf(seconds: number): string {
  return new Date((seconds + 8 * 3600) * 1000).toISOString().slice(0, 10);
}

export function makeBars(symbol: string, timeframe: string, count: number, now: number): Bar[] {
  const step = timeframeSeconds[timeframe] ?? 60;
  const last = Math.floor(now / step) * step;
  const bars: Bar[] = [];
  for (let i = 0; i < count; i++) {
    const close_ts = last - (count - 1 - i) * step;
    const open = priceAt(symbol, i - 1);
    const close = priceAt(symbol, i);
    const spread = Math.abs(close - open) + basePrice(symbol) * 0.001;
    bars.push({
      close_ts,
      open_ts: close_ts - step,
      open: round(open),
      high: round(Math.max(open, close) + spread / 2),
      low: round(Math.min(open, close) - spread / 2),
      close: round(close),
      volume: 800 + (hashText(`${symbol}:${i}`) % 1200),
      trading_day: tradingDayOf(close_ts),
    });
  }
  return bars;
}

export function movingAverage(values: readonly number[], period: number): (number | null)[] {
  let sum = 0;
  return values.map((v, i) => {
    sum += v;
    if (i >= period) sum -= values[i - period]!;
    return i + 1 >= period ? round(sum / period, 4) : null;
  });
}

/** Series for a comma-separated list of periods ("5,20,60"). */
export function maSeries(values: readonly number[], periods: string, prefix: string): BarSeries[] {
  return periods
    .split(",")
    .map((p) => Number(p.trim()))
    .filter((p) => Number.isInteger(p) && p > 0)
    .map((p) => ({ label: `${prefix}${p}`, values: movingAverage(values, p) }));
}

function ema(values: readonly number[], period: number): number[] {
  const k = 2 / (period + 1);
  const out: number[] = [];
  values.forEach((v, i) => out.push(i === 0 ? v : v * k + out[i - 1]! * (1 - k)));
  return out;
}

export function macdSeries(closes: readonly number[], periods: string): MacdSeries {
  const [fast = 12, slow = 26, signal = 9] = periods.split(",").map(Number);
  const fastLine = ema(closes, fast);
  const slowLine = ema(closes, slow);
  const dif = fastLine.map((v, i) => v - slowLine[i]!);
  const dea = ema(dif, signal);
  return {
    label: `MACD(${fast},${slow},${signal})`,
    dif: dif.map((v) => round(v, 4)),
    dea: dea.map((v) => round(v, 4)),
    hist: dif.map((v, i) => round(2 * (v - dea[i]!), 4)),
  };
}

/** The fake engine always has every price of its own bars. */
type FullBar = { [K in keyof DailyBar]: NonNullable<DailyBar[K]> };

export function makeDailyBars(key: string, count: number, now: number): FullBar[] {
  return makeBars(key, "1d", count, now).map((b) => ({
    d: b.trading_day,
    o: b.open,
    h: b.high,
    l: b.low,
    c: b.close,
  }));
}

export function dailyMas(bars: readonly FullBar[]) {
  const closes = bars.map((b) => b.c);
  return {
    ma5: movingAverage(closes, 5),
    ma10: movingAverage(closes, 10),
    ma20: movingAverage(closes, 20),
  };
}
