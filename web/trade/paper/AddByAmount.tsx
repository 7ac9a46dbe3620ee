import { useState } from "react";

import { formatNumber } from "../../foundation/format";
import type { Position } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { Button } from "../../foundation/ui/Button";
import type { AddOutcome } from "./positionActions";
import { lotsForAmount } from "./paperMath";

export interface AddByAmountProps {
  p: Position;
  busy: boolean;
  onAdd: (symbol: string, amount: number) => Promise<AddOutcome>;
}

export function AddByAmount({ p, busy, onAdd }: AddByAmountProps) {
  const [text, setText] = useState("");
  const [result, setResult] = useState("");
  const [sending, setSending] = useState(false);
  const amount = Number(text.trim());
  const valid = text.trim() !== "" && Number.isFinite(amount) && amount > 0;

  const send = async () => {
    setSending(true);
    const outcome = await onAdd(p.symbol, amount);
    setSending(false);
    if (!outcome.ok) {
      setResult(outcome.error || "加仓失败");
      return;
    }
    const f = outcome.fill;
    setResult(
      f ? `已加 ${f.qty} 手 @ ${formatNumber(f.price)}，费 ${formatNumber(f.fee)} 元` : "已加仓",
    );
    setText("");
  };

  return (
    <div style={{ display: "flex", alignItems: "center", gap: 8, flexWrap: "wrap", fontSize: 12 }}>
      <span style={{ color: colors.text3 }}>按金额加仓</span>
      <input
        className="input tnum"
        inputMode="decimal"
        placeholder="50000"
        aria-label="加仓金额"
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setResult("");
        }}
        style={{ width: 96 }}
      />
      <span style={{ color: colors.text4 }}>元</span>
      <span style={{ color: colors.text4 }}>
        {lotsForAmount(valid ? amount : 0, p.last_price, p.multiplier)}
      </span>
      <Button tone="primary" disabled={busy || sending || !valid} onClick={() => void send()}>
        {sending ? "…" : "加仓"}
      </Button>
      <span style={{ fontSize: 9.5, color: colors.text5 }}>成本按加权平均重算，已画的线不动</span>
      {result && <span data-testid="paper.addResult">{result}</span>}
    </div>
  );
}
