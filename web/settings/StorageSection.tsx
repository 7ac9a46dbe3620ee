import { useEffect, useState } from "react";

import { chatSessionList } from "../foundation/chat/chatSessionList";
import {
  clearLocalChatLogs,
  listLocalChatSessions,
  localChatBytes,
} from "../foundation/chat/chatLog";
import { api } from "../foundation/api";
import type { StorageUsage } from "../foundation/replies";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { CardHead } from "./CardHead";
import { InfoRow } from "./InfoRow";
import { countShown, formatChatSize, readStorageUsage } from "./sectionTexts";
import { outcomeOf } from "./writeRefusal";

interface ConfirmStripProps {
  title: string;
  desc: string;
  okText: string;
  busy: boolean;
  onCancel: () => void;
  onOk: () => void;
}

function ConfirmStrip({ title, desc, okText, busy, onCancel, onOk }: ConfirmStripProps) {
  const button = {
    flex: 1,
    height: 30,
    borderRadius: radii.btn,
    fontSize: 12,
    fontWeight: 600,
    ...(busy && { opacity: 0.6, cursor: "not-allowed" }),
  } as const;
  return (
    <div
      role="alertdialog"
      aria-label={title}
      style={{
        marginTop: 10,
        padding: 12,
        borderRadius: radii.btn,
        background: "rgba(245,71,92,.07)",
        border: `1px solid ${colors.up}`,
      }}
    >
      <div style={{ fontSize: 12, fontWeight: 700, color: colors.text1 }}>{title}</div>
      <div style={{ marginTop: 4, fontSize: 11, color: colors.text3 }}>{desc}</div>
      <div style={{ display: "flex", gap: 8, marginTop: 10 }}>
        <button
          type="button"
          disabled={busy}
          onClick={onCancel}
          style={{ ...button, background: colors.block, color: colors.text2 }}
        >
          取消
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={onOk}
          style={{ ...button, background: colors.up, color: "#fff" }}
        >
          {busy ? "正在清…" : okText}
        </button>
      </div>
    </div>
  );
}

function CleanButton(props: {
  children: string;
  danger?: boolean;
  disabled: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      disabled={props.disabled}
      onClick={props.onClick}
      style={{
        width: "100%",
        height: 34,
        marginTop: 10,
        borderRadius: radii.btn,
        fontSize: 12.5,
        background: colors.block,
        color: props.disabled ? colors.text5 : props.danger ? colors.up : colors.text2,
        ...(props.disabled && { cursor: "not-allowed" }),
      }}
    >
      {props.children}
    </button>
  );
}

const countLocal = () => ({ bytes: localChatBytes(), count: listLocalChatSessions().length });

export function StorageSection() {
  const [local, setLocal] = useState(countLocal);
  const [usage, setUsage] = useState<StorageUsage | null>(null);
  const [confirm, setConfirm] = useState<"local" | "server" | null>(null);
  const [busy, setBusy] = useState(false);
  const [success, setSuccess] = useState("");
  const [error, setError] = useState("");

  const readUsage = async (isLive: () => boolean = () => true) => {
    const reply = await api.storage();
    if (isLive()) setUsage(readStorageUsage(reply));
  };

  // Counted afresh on every entry into the section.
  useEffect(() => {
    let live = true;
    setLocal(countLocal());
    void readUsage(() => live);
    return () => {
      live = false;
    };
  }, []);

  const clearLocalChatText = () => {
    setBusy(true);
    const n = clearLocalChatLogs();
    setLocal(countLocal());
    setBusy(false);
    setConfirm(null);
    setSuccess(n > 0 ? `已清空这台电脑上的 ${n} 条对话正文` : "这台电脑上本来就没有对话正文");
  };

  const clearServerChatSessions = async () => {
    setBusy(true);
    setError("");
    const outcome = outcomeOf(await api.clearChatSessions());
    setBusy(false);
    if (!outcome.ok) {
      setError(`清空没成功 —— ${outcome.error || "引擎没响应"}`);
      return;
    }
    setConfirm(null);
    // Taken without a count (a 204, or a reply that gives none): it cleared the list it had when
    // last read.
    const deleted = countShown(outcome.data?.deleted ?? null) ?? usage?.chat_sessions ?? 0;
    setSuccess(deleted > 0 ? `已清空引擎上的 ${deleted} 条会话清单` : "引擎上本来就没有会话清单");
    void readUsage();
    void chatSessionList.refresh();
  };

  const open = (which: "local" | "server") => {
    setError("");
    setConfirm(which);
  };

  // A figure the engine did not give readably reads as not read, never as 0 or as "no".
  const unread = "没读到";
  const signals = usage?.signals;
  const sessions = usage?.chat_sessions ?? null;
  return (
    <>
      <Card>
        <CardHead title="这台电脑" />
        <InfoRow
          label="对话正文"
          value={`${formatChatSize(local.bytes)} · ${local.count} 条会话`}
        />
        <div style={{ marginTop: 6, fontSize: 11.5, lineHeight: 1.7, color: colors.text4 }}>
          正文存在浏览器本地存储里（上限 5 MB）。清单在引擎上，所以清理正文之后
          列表里仍看得到标题和时间，点开是空对话。
        </div>
        {confirm === "local" ? (
          <ConfirmStrip
            title="清空这台电脑上的对话正文？"
            desc="引擎上的清单还在，但这台电脑点开只剩空对话。手机或服务器上那份不受影响。"
            okText="清空正文"
            busy={busy}
            onCancel={() => setConfirm(null)}
            onOk={clearLocalChatText}
          />
        ) : (
          <CleanButton disabled={local.count === 0} onClick={() => open("local")}>
            清空本机对话正文
          </CleanButton>
        )}
      </Card>
      <Card>
        <CardHead title="引擎" />
        <InfoRow
          label="信号"
          value={
            signals && signals.total !== null && signals.read !== null
              ? `${signals.total} 条 · 已读 ${signals.read}`
              : unread
          }
        />
        <InfoRow label="会话清单" value={sessions === null ? unread : `${sessions} 条`} />
        <InfoRow
          label="提醒设置"
          value={
            usage?.prefs_stored === undefined
              ? unread
              : usage.prefs_stored
                ? "已存过"
                : "还是默认值"
          }
        />
        <div style={{ marginTop: 6, fontSize: 11.5, lineHeight: 1.7, color: colors.text4 }}>
          信号只增不减，已读记录跟着信号走 —— 这两项没有"一键清空"， 清掉就等于忘掉所有预警。
        </div>
        {confirm === "server" ? (
          <ConfirmStrip
            title="清空引擎上的全部会话清单？"
            desc="手机和电脑的会话列表都会变空。各设备上的正文不在这里、删不掉也留不下 —— 清单没了就再也找不到它们。"
            okText="清空清单"
            busy={busy}
            onCancel={() => setConfirm(null)}
            onOk={() => void clearServerChatSessions()}
          />
        ) : (
          <CleanButton danger disabled={!sessions} onClick={() => open("server")}>
            清空引擎上的会话清单
          </CleanButton>
        )}
      </Card>
      {success && (
        <div data-testid="storage.success" style={{ fontSize: 12, color: colors.ok }}>
          {success}
        </div>
      )}
      {error && (
        <div data-testid="storage.error" style={{ fontSize: 12, color: colors.up }}>
          {error}
        </div>
      )}
      <div style={{ fontSize: 11.5, color: colors.text4 }}>
        清理不影响预警的已读状态 —— 它在引擎的信号库里，和这两处是分开的。
      </div>
    </>
  );
}
