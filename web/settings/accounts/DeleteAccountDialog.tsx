import { useState } from "react";

import { api } from "../../foundation/api";
import type { Account } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { outcomeOf, refusalText } from "../writeRefusal";
import { DELETE_FAILED, deleteConfirmed, deleteRefusals } from "./accountText";
import { DangerDialog } from "./DangerDialog";
import { DangerBox, inputStyle } from "./formParts";

export interface DeleteAccountDialogProps {
  row: Account;
  onClose: () => void;
  onDone: (username: string) => void;
}

const lost = [
  "这笔账的全部持仓与流水",
  "权益曲线",
  "历次重置的归档",
  "动作日志",
  "他的自选 / 已读 / AI 会话",
];

export function DeleteAccountDialog({ row, onClose, onDone }: DeleteAccountDialogProps) {
  const [typed, setTyped] = useState("");
  const [running, setRunning] = useState(false);
  const [error, setError] = useState("");
  const confirmed = deleteConfirmed(typed, row.username);

  const remove = async () => {
    setRunning(true);
    setError("");
    // The name as listed, not as typed: the engine compares it exactly.
    const outcome = outcomeOf(await api.deleteAccount(row.uid, row.username));
    setRunning(false);
    if (outcome.ok) {
      onDone(row.username);
      return;
    }
    setError(refusalText(deleteRefusals, DELETE_FAILED, outcome));
  };

  return (
    <DangerDialog
      title="删除账号"
      username={row.username}
      note='删完不能恢复，也没有"回收站"'
      dim="rgba(4,6,10,.56)"
      width={430}
      running={running}
      error={error}
      confirmLabel="永久删除"
      runningLabel="删除中…"
      canConfirm={confirmed}
      onConfirm={() => void remove()}
      onClose={onClose}
    >
      <DangerBox>
        会一起删掉：
        {lost.map((item, i) => (
          <span key={item}>
            {i > 0 && "、"}
            <b>{item}</b>
          </span>
        ))}
        。
        <div style={{ marginTop: 6, color: colors.text4 }}>
          只想让他登不上？退出这个弹窗，用上面的「停用」——数据全留着， 随时能再打开。
        </div>
      </DangerBox>
      <div style={{ fontSize: 12, color: colors.text2 }}>
        输入 <b>{row.username}</b> 确认
      </div>
      <input
        autoFocus
        aria-label="输入用户名确认"
        placeholder={row.username}
        value={typed}
        onChange={(e) => setTyped(e.target.value)}
        style={inputStyle}
      />
    </DangerDialog>
  );
}
