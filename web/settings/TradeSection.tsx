import { useState, type CSSProperties, type ReactNode } from "react";

import type { Prefs } from "../foundation/replies";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { OwnCapitalCard } from "./accounts/OwnCapitalCard";
import { CardHead } from "./CardHead";
import {
  AMOUNT_ZERO,
  amountDigits,
  amountFromDigits,
  amountPlaceholder,
  amountPresets,
  capDigits,
  capFromDigits,
  capPlaceholder,
  capPresets,
  CAP_ZERO,
  formatYuanInt,
  sizingSourceText,
  type TradingSizing,
} from "./prefsForm";
import { SettingRow } from "./SettingRow";

export interface TradeSectionProps {
  prefs: Prefs;
  sizing: TradingSizing | null;
  dirty: boolean;
  amount: string;
  cap: string;
  onAmount: (text: string) => void;
  onCap: (text: string) => void;
  edit: (patch: Partial<Prefs>) => void;
  onCapitalReset: () => void;
}

const field: CSSProperties = {
  height: 30,
  padding: "0 10px",
  fontSize: 12.5,
  fontVariantNumeric: "tabular-nums",
  color: colors.text1,
  background: colors.canvas,
  border: `1px solid ${colors.line}`,
  borderRadius: radii.btn,
};

function Preset({
  children,
  dashed,
  onClick,
}: {
  children: ReactNode;
  dashed?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      style={{
        height: 26,
        padding: "0 9px",
        borderRadius: 7,
        fontSize: 11.5,
        color: colors.text2,
        background: dashed ? "transparent" : colors.block,
        border: dashed ? `1px dashed ${colors.lineStrong}` : `1px solid ${colors.line}`,
      }}
    >
      {children}
    </button>
  );
}

function FieldRefusal({ text }: { text: string }) {
  return (
    <div
      role="alert"
      data-testid="settings.fieldRefusal"
      style={{ margin: "4px 0 6px", fontSize: 11.5, color: colors.up, textAlign: "right" }}
    >
      {text}
    </div>
  );
}

const b = (text: ReactNode) => <b style={{ color: colors.text1 }}>{text}</b>;
const zero = (v: number | null | undefined) => v ?? 0;

export function TradeSection(props: TradeSectionProps) {
  const { sizing, edit } = props;
  const [refused, setRefused] = useState<"amount" | "cap" | null>(null);
  const setAmount = (digits: string) => {
    setRefused(null);
    props.onAmount(digits);
    edit({ order_amount: amountFromDigits(digits) });
  };
  const setCap = (digits: string) => {
    setRefused(null);
    props.onCap(digits);
    edit({ max_total_premium_pct: capFromDigits(digits) });
  };
  // A refused 0 leaves the field and the working copy as they were.
  const typeAmount = (text: string) => {
    const digits = amountDigits(text);
    if (digits === "0") setRefused("amount");
    else setAmount(digits);
  };
  const typeCap = (text: string) => {
    const digits = capDigits(text);
    if (digits === "0") setRefused("cap");
    else setCap(digits);
  };
  const current = sizing?.order_amount;
  return (
    <>
      <Card>
        <CardHead title="单笔开仓金额">
          每次信号{b("最多")}花多少权利金买期权。
          买权的最大亏损就是权利金，所以这一项同时就是「单笔最多亏多少」。 改它只影响{b("下一笔")}
          开多大 —— 已有持仓、历史成交都不动。
        </CardHead>
        <SettingRow
          title="金额"
          desc={
            sizing?.enabled
              ? "留空 = 跟随 config/trading.yaml 里的配置数"
              : "引擎没有接账本（只读模式），改了也不会生效"
          }
        >
          <input
            aria-label="单笔开仓金额"
            inputMode="numeric"
            value={props.amount}
            placeholder={amountPlaceholder(sizing)}
            onChange={(e) => typeAmount(e.target.value)}
            style={{ ...field, width: 168 }}
          />
          <span style={{ fontSize: 12, color: colors.text3 }}>元</span>
        </SettingRow>
        <div style={{ display: "flex", flexWrap: "wrap", gap: 6, justifyContent: "flex-end" }}>
          {amountPresets.map((value) => (
            <Preset key={value} onClick={() => setAmount(String(value))}>
              {`${(value / 10000).toFixed(0)} 万`}
            </Preset>
          ))}
          <Preset dashed onClick={() => setAmount("")}>
            跟随配置
          </Preset>
        </div>
        {refused === "amount" && <FieldRefusal text={AMOUNT_ZERO} />}
        <SettingRow
          title="总上限"
          desc="全部持仓的权利金合计 ≤ 权益 × 这个比例。单笔金额是「这一把押多大」，这一项是「最多同时押多少」"
        >
          <input
            aria-label="总上限"
            inputMode="numeric"
            value={props.cap}
            placeholder={capPlaceholder(sizing)}
            onChange={(e) => typeCap(e.target.value)}
            style={{ ...field, width: 120 }}
          />
          <span style={{ fontSize: 12, color: colors.text3 }}>%</span>
          {capPresets.map((value) => (
            <Preset key={value} onClick={() => setCap(String(value))}>
              {`${value}%`}
            </Preset>
          ))}
        </SettingRow>
        {refused === "cap" && <FieldRefusal text={CAP_ZERO} />}
        <div
          data-testid="settings.sizingNow"
          style={{ marginTop: 8, fontSize: 12, color: colors.text3 }}
        >
          当前生效：{b(typeof current === "number" ? `¥${formatYuanInt(current)}` : "—")}{" "}
          {sizingSourceText(sizing)}
          {props.dirty && <span style={{ color: colors.warn }}> · 改动还没保存</span>}
        </div>
      </Card>
      <Card>
        <CardHead title="还有几道闸会压这个数" />
        <div
          style={{
            display: "flex",
            flexDirection: "column",
            gap: 10,
            fontSize: 12,
            lineHeight: 1.7,
            color: colors.text3,
          }}
        >
          <div>
            {b("总权利金上限")}：全部持仓的{b("买入成本")}合计 ≤ 权益 ×
            {(zero(sizing?.max_total_premium_pct) * 100).toFixed(0)}%。 已投¥
            {formatYuanInt(zero(sizing?.premium_used))}，还能开
            {b(`¥${formatYuanInt(zero(sizing?.room))}`)}
            。余量不足时这一笔会被压小，不是配置没生效。
            <div style={{ color: colors.text4 }}>
              卡的是{b("成本")}不是市值：浮亏时权益下跌，这个上限会跟着缩，
              于是「已投」看起来超过上限 —— 那是浮亏，不是记账错。
            </div>
          </div>
          <div>
            {b("流动性冲击")}：单笔 ≤ 该合约当日成交额 × 15%，纸浆、螺纹这类冷门链会被自动缩量。
          </div>
          <div>
            {b("实付下限")}：缩量之后实付不到目标的{(zero(sizing?.min_fill_ratio) * 100).toFixed(0)}
            % 就整单不开（那种单子平仓滑点就吃光权利金，还要照付手续费）。
          </div>
        </div>
      </Card>
      <OwnCapitalCard onReset={props.onCapitalReset} />
    </>
  );
}
