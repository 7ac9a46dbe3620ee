// The chart does not place bars at their real times: bar i sits at a synthetic instant one
// minute after bar i-1, so night breaks, weekends and holidays take no room and every bar is
// one step wide whatever the timeframe.

export const axisSecondsPerBar = 60;
/** Axis time of bar 0: 1600000000 rounded down to a whole minute. */
export const axisOrigin = 1599999960;

export interface AxisBar {
  close_ts: number;
}

export interface DayBreak {
  axisT: number;
  label: string;
}

export interface TimeAxis<B extends AxisBar = AxisBar> {
  axisAt(index: number): number;
  /** Axis time of the last bar closing at or before `ts`; bar 0 when every bar closes later. */
  toAxis(ts: number): number;
  barAt(axisTime: number): B | undefined;
  tickLabel(bar: B): string;
  fullLabel(bar: B): string;
  readonly dayOnly: boolean;
  readonly dayBreaks: readonly DayBreak[];
}

export interface TimeAxisOptions {
  /** Hours added to a Unix time before its calendar fields are read in UTC. */
  offsetHours: number;
  timeframe: string;
}

const axisAt = (index: number) => axisOrigin + axisSecondsPerBar * index;

export const emptyTimeAxis: TimeAxis<never> = {
  axisAt: () => axisOrigin,
  toAxis: () => axisOrigin,
  barAt: () => undefined,
  tickLabel: () => "",
  fullLabel: () => "",
  dayOnly: false,
  dayBreaks: [],
};

const pad2 = (n: number) => (n < 10 ? `0${n}` : String(n));

/** MM-DD of a time already shifted into the market's clock. */
function dayLabel(shifted: number): string {
  const d = new Date(shifted * 1000);
  return `${pad2(d.getUTCMonth() + 1)}-${pad2(d.getUTCDate())}`;
}

function clockLabel(shifted: number): string {
  const d = new Date(shifted * 1000);
  return `${pad2(d.getUTCHours())}:${pad2(d.getUTCMinutes())}`;
}

export function isDayOnlyTimeframe(timeframe: string): boolean {
  return timeframe === "1d" || timeframe === "1w" || timeframe === "1M";
}

/** Calendar day number of `ts` in a clock `offsetHours` ahead of UTC. */
export function dayKey(ts: number, offsetHours: number): number {
  return Math.floor((ts + offsetHours * 3600) / 86400);
}

export function makeTimeAxis<B extends AxisBar>(
  bars: readonly B[],
  { offsetHours, timeframe }: TimeAxisOptions,
): TimeAxis<B> {
  const n = bars.length;
  if (n === 0) return emptyTimeAxis;
  const shift = offsetHours * 3600;
  const dayOnly = isDayOnlyTimeframe(timeframe);
  const closes = new Float64Array(n);
  const index = new Map<B, number>();
  const opensDay = new Uint8Array(n);
  const dayBreaks: DayBreak[] = [];
  let prevKey = Number.NaN;
  for (let i = 0; i < n; i++) {
    const bar = bars[i]!;
    closes[i] = bar.close_ts;
    index.set(bar, i);
    const key = dayKey(bar.close_ts, offsetHours);
    if (i === 0 || key !== prevKey) {
      opensDay[i] = 1;
      if (i > 0 && !dayOnly)
        dayBreaks.push({ axisT: axisAt(i), label: dayLabel(bar.close_ts + shift) });
    }
    prevKey = key;
  }

  const toAxis = (ts: number) => {
    let lo = 0;
    let hi = n - 1;
    let found = 0;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (closes[mid]! <= ts) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return axisAt(found);
  };

  const barAt = (axisTime: number) => {
    const i = Math.round((axisTime - axisOrigin) / axisSecondsPerBar);
    return i >= 0 && i < n ? bars[i] : undefined;
  };

  const tickLabel = (bar: B) => {
    const shifted = bar.close_ts + shift;
    if (dayOnly) return dayLabel(shifted);
    const i = index.get(bar);
    return i !== undefined && opensDay[i] ? dayLabel(shifted) : clockLabel(shifted);
  };

  const fullLabel = (bar: B) => {
    const shifted = bar.close_ts + shift;
    return dayOnly ? dayLabel(shifted) : `${dayLabel(shifted)} ${clockLabel(shifted)}`;
  };

  return { axisAt, toAxis, barAt, tickLabel, fullLabel, dayOnly, dayBreaks };
}

/** Crypto and US symbols trade around the clock and are labelled in UTC. */
export function isUtcSymbol(uid: string): boolean {
  return uid.startsWith("CRYPTO") || uid.startsWith("US");
}

export function axisOffsetHours(uid: string): number {
  return isUtcSymbol(uid) ? 0 : 8;
}

/** MM-DD HH:MM in the symbol's market clock. */
export function formatBarTime(ts: number, uid: string): string {
  const shifted = ts + axisOffsetHours(uid) * 3600;
  return `${dayLabel(shifted)} ${clockLabel(shifted)}`;
}
