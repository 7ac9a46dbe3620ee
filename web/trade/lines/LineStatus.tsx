import { formatNumber } from "../../foundation/format";
import { colors } from "../../foundation/theme";
import { pctFrom, signedPct } from "./linesEditorMath";

export interface LineStatusProps {
  tone: string;
  value: number | null | undefined;
  base: number | null;
  now: number | null | undefined;
  armed?: boolean;
  suffix?: string;
}

const plainPct = (v: number | null) => (v === null ? "—" : `${v.toFixed(2)}%`);

export function LineStatus({ tone, value, base, now, armed = true, suffix }: LineStatusProps) {
  if (typeof value !== "number") {
    return <div style={{ fontSize: 11, color: colors.text5 }}>未设</div>;
  }
  const fromBase = pctFrom(value, base);
  const fromNow = typeof now === "number" && now > 0 ? pctFrom(value, now) : null;
  const title =
    `线 ${formatNumber(value)} · 距成交 ${plainPct(fromBase)}` +
    (fromNow !== null ? ` · 距现价 ${fromNow.toFixed(2)}%` : "") +
    (armed ? "" : " · 价格已在线外侧，等回到内侧再穿越才触发");
  return (
    <div title={title} style={{ lineHeight: 1.25 }}>
      <div style={{ display: "flex", alignItems: "center", justifyContent: "flex-end", gap: 4 }}>
        <span style={{ width: 10, height: 2, background: tone, display: "inline-block" }} />
        <span className="tnum" style={{ color: tone, fontSize: 12 }}>
          {formatNumber(value)}
        </span>
        {suffix && <span style={{ fontSize: 9, color: tone }}>{suffix}</span>}
      </div>
      <div style={{ fontSize: 10, color: colors.text5 }}>
        {fromBase !== null ? signedPct(fromBase) : ""}
        {!armed && <span style={{ color: colors.warn, marginLeft: 4 }}>待回踩</span>}
      </div>
    </div>
  );
}
