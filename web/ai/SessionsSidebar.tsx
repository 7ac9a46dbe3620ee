import { useState, useSyncExternalStore } from "react";
import { formatAgo } from "../foundation/format";
import { colors } from "../foundation/theme";
import { SelectedMark } from "../foundation/ui/SelectedMark";
import {
  chatSessionList,
  deviceLabel,
  formatBytes,
  localChatBudgetBytes,
  type SessionRow,
} from "../foundation/chat/chatSessionList";
import { chatStore } from "../foundation/chat/chatStore";
import { refusalText, type Failure } from "../foundation/connection";

function deleteFailureReason(failure: Failure): string {
  if (failure.kind === "down") return "服务端没响应";
  if (failure.kind === "unauthorized") return "登录已失效";
  return refusalText(failure) ?? "服务端拒绝了";
}

const warnBox = {
  margin: "0 10px 8px",
  padding: "7px 9px",
  borderRadius: 7,
  fontSize: 11.5,
  lineHeight: 1.6,
  color: colors.warn,
  background: "rgba(245,165,36,0.1)",
} as const;

const smallButton = { height: 24, padding: "0 10px", borderRadius: 6, fontSize: 11.5 } as const;

interface RowProps {
  row: SessionRow;
  open: boolean;
  confirming: boolean;
  deleting: boolean;
  onPick: () => void;
  onAskDelete: () => void;
  onCancel: () => void;
  onDelete: () => void;
  onEnter: () => void;
}

function SessionItem(p: RowProps) {
  const { row } = p;
  const title = row.title || "未命名的对话";
  return (
    <div
      data-testid="chat.session"
      data-session={row.id}
      onMouseEnter={p.onEnter}
      title={row.local ? title : `正文在${deviceLabel(row.device)}上，这台电脑只有清单`}
      style={{
        position: "relative",
        margin: "0 8px 2px",
        padding: "8px 10px 8px 12px",
        borderRadius: 8,
        cursor: "pointer",
        background: p.open ? colors.block : "transparent",
      }}
      onClick={p.onPick}
    >
      {p.open && <SelectedMark />}
      <div
        style={{
          fontSize: 12.5,
          fontWeight: p.open ? 600 : 400,
          color: row.local ? colors.text1 : colors.text4,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
          paddingRight: 14,
        }}
      >
        {title}
      </div>
      <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 2 }}>
        {formatAgo(row.updated_at)} · {row.msg_count} 条 ·{" "}
        {row.local ? (
          "本机"
        ) : (
          <span style={{ color: colors.warn }}>正文在{deviceLabel(row.device)}</span>
        )}
      </div>
      <button
        type="button"
        className="sess-del"
        title="删除这条会话"
        onClick={(e) => {
          e.stopPropagation();
          p.onAskDelete();
        }}
        style={{
          position: "absolute",
          top: 6,
          right: 8,
          fontSize: 13,
          lineHeight: 1,
          color: colors.text4,
        }}
      >
        ×
      </button>
      {p.confirming && (
        <div
          data-testid="chat.sessionConfirm"
          onClick={(e) => e.stopPropagation()}
          style={{ marginTop: 6, fontSize: 11.5, color: colors.text3, cursor: "default" }}
        >
          删掉？{row.local ? "这台电脑上的正文一起没" : "另一台设备上那份也再找不到了"}
          <div style={{ display: "flex", gap: 6, marginTop: 6 }}>
            <button
              type="button"
              disabled={p.deleting}
              onClick={p.onCancel}
              style={{ ...smallButton, background: colors.hover, color: colors.text3 }}
            >
              取消
            </button>
            <button
              type="button"
              disabled={p.deleting}
              onClick={p.onDelete}
              style={{ ...smallButton, background: colors.up, color: "#fff", fontWeight: 600 }}
            >
              {p.deleting ? "正在删…" : "删除"}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

export function SessionsSidebar({
  currentId,
  onPicked,
}: {
  currentId: string;
  onPicked: () => void;
}) {
  const list = useSyncExternalStore(chatSessionList.subscribe, chatSessionList.getState);
  const [message, setMessage] = useState("");
  const [confirmId, setConfirmId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);

  const pick = (row: SessionRow) => {
    if (!row.local) {
      setMessage(`这条的正文在${deviceLabel(row.device)}上，这台电脑没有同步过来`);
      return;
    }
    if (chatStore.switchTo(row.id) || row.id === chatStore.sid()) onPicked();
  };

  const remove = async (id: string) => {
    if (deleting) return;
    setDeleting(true);
    const failure = await chatSessionList.remove(id);
    setDeleting(false);
    setConfirmId(null);
    if (failure) setMessage(`删除没成功（${deleteFailureReason(failure)}），这条还在`);
  };

  const share = Math.min(1, list.bytes / localChatBudgetBytes);
  const tight = share > 0.85;
  return (
    <aside
      data-testid="chat.sessions"
      style={{
        width: 228,
        flexShrink: 0,
        height: "100%",
        display: "flex",
        flexDirection: "column",
        background: colors.surface,
        borderRight: `1px solid ${colors.line}`,
      }}
    >
      <div
        style={{
          display: "flex",
          justifyContent: "space-between",
          alignItems: "center",
          padding: "14px 16px 10px",
          fontSize: 12.5,
        }}
      >
        <span style={{ fontWeight: 600, color: colors.text2 }}>会话</span>
        <span data-testid="chat.sessionsStatus" style={{ fontSize: 11, color: colors.text5 }}>
          {list.loading ? "同步中" : list.offline ? "离线" : `${list.total} 条`}
        </span>
      </div>
      {list.offline && <div style={warnBox}>清单没拉到，下面是这台电脑上的对话</div>}
      <div style={{ flex: 1, overflowY: "auto", minHeight: 0 }}>
        {list.rows.length === 0 ? (
          <div
            style={{ padding: "12px 16px", fontSize: 11.5, color: colors.text5, lineHeight: 1.7 }}
          >
            {list.loading
              ? "正在拉清单…"
              : "还没有对话记录。问一句就有了 —— 对话会在这台电脑上留着。"}
          </div>
        ) : (
          list.rows.map((row) => (
            <SessionItem
              key={row.id}
              row={row}
              open={row.id === currentId}
              confirming={confirmId === row.id}
              deleting={deleting && confirmId === row.id}
              onPick={() => pick(row)}
              onAskDelete={() => {
                setMessage("");
                setConfirmId(row.id);
              }}
              onCancel={() => setConfirmId(null)}
              onDelete={() => void remove(row.id)}
              onEnter={() => {
                if (confirmId !== null && confirmId !== row.id && !deleting) setConfirmId(null);
              }}
            />
          ))
        )}
      </div>
      {message && (
        <div data-testid="chat.sessionsMessage" style={warnBox}>
          {message}
        </div>
      )}
      <div style={{ padding: "10px 16px 14px", borderTop: `1px solid ${colors.line}` }}>
        <div
          style={{
            display: "flex",
            justifyContent: "space-between",
            fontSize: 10.5,
            color: tight ? colors.warn : colors.text5,
          }}
        >
          <span>本机记录</span>
          <span className="mono">
            {formatBytes(list.bytes)} / {formatBytes(localChatBudgetBytes)}
          </span>
        </div>
        <div style={{ height: 3, borderRadius: 2, background: colors.block, marginTop: 6 }}>
          <div
            style={{
              height: 3,
              borderRadius: 2,
              width: `${Math.max(2, share * 100)}%`,
              background: tight ? colors.warn : colors.primary,
            }}
          />
        </div>
      </div>
    </aside>
  );
}
