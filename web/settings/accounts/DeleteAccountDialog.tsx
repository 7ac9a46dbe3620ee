import { useState } from "react";

import { api } from "../../foundation/api";
import type { Account } from "../../foundation/replies";
import { colors, radii } from "../../foundation/theme";
import { refusalStatus, refusalText, writePaths } from "../writeRefusal";
import { DELETE_FAILED, deleteConfirmed, deleteRefusals } from "./accountText";
import { DangerBox, FooterButton, inputStyle } from "./formParts";
import { Overlay } from "./Overlay";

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
    const reply = await api.deleteAccount(row.uid, row.username);
    setRunning(false);
    if (reply !== null) {
      onDone(row.username);
      return;
    }
    setError(
      refusalText(deleteRefusals, DELETE_FAILED, refusalStatus(writePaths.account(row.uid))),
    );
  };

  return (
    <Overlay
      dim="rgba(4,6,10,.56)"
      zIndex={80}
      busy={running}
      onClose={onClose}
      align="center"
      label="删除账号"
    >
      <div
        style={{
          width: 430,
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
            删除账号 · {row.username}
          </div>
          <div style={{ marginTop: 4, fontSize: 12, color: colors.text3 }}>
            删完不能恢复，也没有"回收站"
          </div>
        </div>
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
        {error && <div style={{ fontSize: 12, color: colors.up }}>{error}</div>}
        <div style={{ display: "flex", gap: 8 }}>
          <FooterButton tone="plain" disabled={running} onClick={onClose}>
            取消
          </FooterButton>
          <FooterButton
            tone="danger"
            disabled={!confirmed || running}
            onClick={() => void remove()}
          >
            {running ? "删除中…" : "永久删除"}
          </FooterButton>
        </div>
      </div>
    </Overlay>
  );
}
