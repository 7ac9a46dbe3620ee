import { useState } from "react";

import { colors, radii } from "../../foundation/theme";
import { refusalText, type WriteOutcome } from "../writeRefusal";
import {
  CAPITAL_FAILED,
  capitalRefusals,
  formatYuanInt,
  parseCapitalAmount,
  type CapitalSubject,
} from "./accountText";
import { DangerBox, FooterButton, FormField, inputStyle, StatCell } from "./formParts";
import { Overlay } from "./Overlay";

export interface CapitalResetDialogProps {
  subject: CapitalSubject;
  submit: (amount: number) => Promise<WriteOutcome>;
  onClose: () => void;
  onDone: () => void;
}

export function CapitalResetDialog({ subject, submit, onClose, onDone }: CapitalResetDialogProps) {
  const [text, setText] = useState(subject.current ? String(Math.round(subject.current)) : "");
  const [ticked, setTicked] = useState(false);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState("");
  const amount = parseCapitalAmount(text);
  const ready = amount !== null && ticked && !running;

  const reset = async () => {
    if (amount === null) return;
    setRunning(true);
    setError("");
    const outcome = await submit(amount);
    setRunning(false);
    if (outcome.ok) onDone();
    else setError(refusalText(capitalRefusals, CAPITAL_FAILED, outcome.status));
  };

  return (
    <Overlay
      dim="rgba(4,6,10,.52)"
      zIndex={80}
      busy={running}
      onClose={onClose}
      align="center"
      label="初始资金"
    >
      <div
        style={{
          width: 440,
          display: "flex",
          flexDirection: "column",
          gap: 12,
          padding: 18,
          background: colors.card,
          border: `1px solid ${colors.lineStrong}`,
          borderRadius: radii.cardLg,
        }}
      >
        <div>
          <div style={{ fontSize: 14, fontWeight: 700, color: colors.text1 }}>
            初始资金 · {subject.username}
          </div>
          <div style={{ marginTop: 4, fontSize: 12, color: colors.text3 }}>
            改这个数 = 这本账清零重开，不是"改个数字"
          </div>
        </div>
        <div style={{ display: "flex", gap: 8 }}>
          <StatCell
            label="当前权益"
            value={subject.equity === null ? "—" : formatYuanInt(subject.equity)}
          />
          <StatCell
            label="初始本金"
            value={subject.current ? formatYuanInt(subject.current) : "跟随配置"}
          />
          <StatCell label="在仓" value={subject.opened ? `${subject.positions} 笔` : "未开通"} />
        </div>
        <FormField label="新的初始资金（元）">
          <input
            inputMode="decimal"
            placeholder="例如 500000"
            value={text}
            onChange={(e) => setText(e.target.value)}
            style={inputStyle}
          />
        </FormField>
        <DangerBox>
          <span style={{ color: colors.up }}>保存即清空，不能撤销</span> 这本账的
          <b>持仓、成交流水、权益曲线</b>会一起删掉， 只留一行汇总（期初/期末/笔数/区间）在归档里。
          {!subject.opened && "这个账号还没开通过，设完直接是一本按新本金开的空账。"}
        </DangerBox>
        <label
          style={{
            display: "flex",
            alignItems: "center",
            gap: 8,
            fontSize: 12,
            color: colors.text2,
          }}
        >
          <input type="checkbox" checked={ticked} onChange={(e) => setTicked(e.target.checked)} />
          我知道这本账会被清空
        </label>
        {error && <div style={{ fontSize: 12, color: colors.up }}>{error}</div>}
        <div style={{ display: "flex", gap: 8 }}>
          <FooterButton tone="plain" disabled={running} onClick={onClose}>
            取消
          </FooterButton>
          <FooterButton tone="danger" disabled={!ready} onClick={() => void reset()}>
            {running ? "重置中…" : "清零重开"}
          </FooterButton>
        </div>
      </div>
    </Overlay>
  );
}
