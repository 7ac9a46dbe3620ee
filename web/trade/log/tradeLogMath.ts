import { pad2, printable, wholePercent } from "../../foundation/format";
import type { TradeLogEntry, TradeLogStats } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import type { Tone } from "../../foundation/theme";

export const mergeCountCap = 99;

const grouping = new Intl.NumberFormat("zh-CN", { maximumFractionDigits: 3 });
const whole = new Intl.NumberFormat("zh-CN", { maximumFractionDigits: 0 });

export const formatYuan = (v: number): string => `¥${whole.format(Math.round(v))}`;
export const formatPlain = (v: number): string => grouping.format(v);

/** HH:MM:SS on the computer's own clock. */
export function formatClockLocal(ts: number | null): string {
  if (ts === null) return "—";
  const d = new Date(ts * 1000);
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}`;
}

/** The zh-CN default date and time, as in 2026/3/14 09:05:07. */
export function formatDateTimeLocal(ts: number | null): string {
  if (ts === null) return "—";
  const d = new Date(ts * 1000);
  return `${d.getFullYear()}/${d.getMonth() + 1}/${d.getDate()} ${formatClockLocal(ts)}`;
}

export const logMetricFields: readonly { key: string; label: string; money: boolean }[] = [
  { key: "equity", label: "权益", money: true },
  { key: "premium_cap", label: "权利金上限", money: true },
  { key: "premium_used", label: "已投权利金", money: true },
  { key: "premium_room", label: "可开新仓", money: true },
  { key: "cash", label: "现金", money: true },
  { key: "qty", label: "这一单手数", money: false },
  { key: "price", label: "成交/报价", money: false },
  { key: "ref_price", label: "信号参考价", money: false },
  { key: "notional", label: "名义金额", money: true },
  { key: "risk", label: "按止损的风险", money: true },
  { key: "fee", label: "手续费", money: true },
  { key: "realized", label: "这笔已实现", money: true },
];

const metric = (row: TradeLogEntry, key: string): number | undefined => {
  const v = row.metrics?.[key];
  return typeof v === "number" && Number.isFinite(v) ? v : undefined;
};

export const presentMetrics = (row: TradeLogEntry) =>
  logMetricFields.flatMap((f) => {
    const value = metric(row, f.key);
    return value === undefined ? [] : [{ ...f, value }];
  });

export function logMetricsSummary(row: TradeLogEntry): string {
  const m = (k: string) => metric(row, k);
  if (row.result === "fill") {
    const qty = m("qty");
    const price = m("price");
    return qty !== undefined && price !== undefined
      ? `${printable(qty) ? qty : "--"} 手 @ ${formatPlain(price)}`
      : "已成交";
  }
  const room = m("premium_room");
  const cap = m("premium_cap");
  if (room !== undefined && cap !== undefined)
    return `余量 ${formatYuan(room)} / 上限 ${formatYuan(cap)}`;
  const notional = m("notional");
  if (notional !== undefined) return `名义 ${formatYuan(notional)}`;
  const ref = m("ref_price");
  if (ref !== undefined) return `参考价 ${formatPlain(ref)}`;
  return "—";
}

export const mergeTag = (count: number): string =>
  count > mergeCountCap ? `×${mergeCountCap}+` : `×${count}`;

export const logToneColors: Readonly<Record<string, string>> = {
  red: colors.up,
  amber: colors.warn,
  gray: colors.text3,
  green: colors.down,
};
export const toneColorOf = (tone: string): string | undefined =>
  Object.hasOwn(logToneColors, tone) ? logToneColors[tone] : undefined;

export const logResultTagTones: Readonly<Record<string, Tone>> = {
  fill: "down",
  reject: "up",
  fail: "up",
  skip: "default",
};
export const resultTagTone = (result: string): Tone =>
  Object.hasOwn(logResultTagTones, result) ? logResultTagTones[result]! : "default";

export function diagnosticText(row: TradeLogEntry): string {
  const lines = [
    `${row.result_label} · ${row.kind_label} · ${row.symbol ?? ""}${row.code ? ` ${row.code}` : ""}`,
    `时间 ${formatDateTimeLocal(row.ts)}`,
    `原因 ${row.reason_label}${row.reason ? `（${row.reason}）` : ""}`,
    row.detail ? `说明 ${row.detail}` : "",
    ...presentMetrics(row).map(
      (f) => `${f.label} ${f.money ? formatYuan(f.value) : String(f.value)}`,
    ),
  ];
  return lines.filter((l) => l !== "").join("\n");
}

export function headerCount(total: number | undefined, rows: number): string {
  const t = total ?? 0;
  return `共 ${t} 条${rows > 0 && rows < t ? ` · 合并为 ${rows} 行` : ""}`;
}

export interface LogTile {
  label: string;
  value: string;
  sub: string;
  tone?: string;
  small?: boolean;
}

const shareText = (percent: number | null) => (percent === null ? "" : ` · 占 ${percent}%`);

export function logTiles(stats: TradeLogStats | null | undefined): LogTile[] {
  const s = stats ?? null;
  const signals = s?.signals_today ?? 0;
  const filled = s?.filled_today ?? 0;
  return [
    {
      label: "今日被拒 / 失败",
      value: s ? `${s.rejected_today} 条` : "—",
      sub: "被风控或额度拦下的，不含「跳过」",
      tone: s && s.rejected_today > 0 ? colors.up : colors.text1,
    },
    {
      label: "今日成交",
      value: !s ? "—" : signals > 0 ? `${filled} / ${signals}` : `${filled} 笔`,
      sub:
        signals > 0
          ? `信号 ${signals} 条，成交率 ${Math.round((filled / signals) * 100)}%`
          : "今天还没有信号",
    },
    {
      label: "头号原因",
      value: s?.top_reason?.label ?? "—",
      sub: s?.top_reason
        ? `${s.top_reason.count} 条${shareText(wholePercent(s.top_reason.share))}`
        : "这个区间没有失败记录",
      tone: s?.top_reason ? colors.warn : colors.text2,
      small: true,
    },
    {
      label: "日志保留",
      value: s ? `${s.keep_days} 天` : "—",
      sub: s ? `共 ${whole.format(s.log_total)} 条 · 落盘 SQLite` : "读取中…",
    },
  ];
}
