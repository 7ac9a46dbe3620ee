import { useState } from "react";

import { colors } from "../../foundation/theme";
import { refusalText, type WriteOutcome } from "../writeRefusal";
import {
  CAPITAL_FAILED,
  capitalFieldText,
  capitalRefusals,
  formatYuanInt,
  heldText,
  parseCapitalAmount,
  type CapitalSubject,
} from "./accountText";
import { DangerDialog } from "./DangerDialog";
import { DangerBox, FormField, inputStyle, StatCell } from "./formParts";

export interface CapitalResetDialogProps {
  subject: CapitalSubject;
  submit: (amount: number) => Promise<WriteOutcome>;
  onClose: () => void;
  onDone: () => void;
}

export function CapitalResetDialog({ subject, submit, onClose, onDone }: CapitalResetDialogProps) {
  const [text, setText] = useState(() => capitalFieldText(subject.current));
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
    else setError(refusalText(capitalRefusals, CAPITAL_FAILED, outcome));
  };

  return (
    <DangerDialog
      title="初始资金"
      username={subject.username}
      note='改这个数 = 这本账清零重开，不是"改个数字"'
      dim="rgba(4,6,10,.52)"
      width={440}
      running={running}
      error={error}
      confirmLabel="清零重开"
      runningLabel="重置中…"
      canConfirm={ready}
      onConfirm={() => void reset()}
      onClose={onClose}
    >
      <div style={{ display: "flex", gap: 8 }}>
        <StatCell
          label="当前权益"
          value={subject.equity === null ? "—" : formatYuanInt(subject.equity)}
        />
        <StatCell
          label="初始本金"
          value={subject.current ? formatYuanInt(subject.current) : "跟随配置"}
        />
        <StatCell label="在仓" value={heldText(subject)} />
      </div>
      <FormField label="新的初始资金（元）">
        <input
          inputMode="decimal"
          placeholder="例如 500000"
          value={text}
          disabled={running}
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
        <input
          type="checkbox"
          checked={ticked}
          disabled={running}
          onChange={(e) => setTicked(e.target.checked)}
        />
        我知道这本账会被清空
      </label>
    </DangerDialog>
  );
}
