import { useCallback, useEffect, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { failureOf, refusalText, type Failure } from "../../foundation/connection";
import { listKeys } from "../../foundation/listKeys";
import { rereadMe, useMe } from "../../foundation/me";
import type { Account } from "../../foundation/replies";
import { colors, radii } from "../../foundation/theme";
import { outcomeOf } from "../writeRefusal";
import { AccountDrawer } from "./AccountDrawer";
import {
  bookLines,
  capitalSubjectOf,
  draftFromAccount,
  formatCreatedAt,
  formatLastLogin,
  newAccountDraft,
  type AccountDraft,
} from "./accountText";
import { CapitalResetDialog } from "./CapitalResetDialog";
import { DeleteAccountDialog } from "./DeleteAccountDialog";
import { RoleTag } from "./formParts";

const columns = "1.5fr 0.7fr 1.7fr 1fr 68px";

/** One text slot, emptied by the latest timer whatever it holds then. */
function useMessageSlot() {
  const [message, setMessage] = useState("");
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(() => () => timers.current.forEach(clearTimeout), []);
  const clearLater = useCallback((ms: number) => {
    timers.current.push(setTimeout(() => setMessage(""), ms));
  }, []);
  return { message, setMessage, clearLater };
}

export function AccountsPanel() {
  const me = useMe();
  const [users, setUsers] = useState<Account[] | null>(null);
  // The latest read's failure: with no list shown yet, that is said, not drawn as an empty list.
  const [readFailure, setReadFailure] = useState<Failure | null>(null);
  // The draft keeps the row it was opened from: the delete dialog is for that row, even when the
  // engine lists another one under the same uid.
  const [drawer, setDrawer] = useState<AccountDraft | null>(null);
  const [capitalRow, setCapitalRow] = useState<Account | null>(null);
  const [deleteRow, setDeleteRow] = useState<Account | null>(null);
  const { message, setMessage, clearLater } = useMessageSlot();
  const mounted = useRef(true);

  const latestRead = useRef(0);

  // A read that fails never shows its empty stand-in, which would read as "no accounts" (right
  // under a change that was just saved, when the list was shown). Only the latest read counts: an
  // earlier one answered late holds the list from before the change.
  const reload = useCallback(async () => {
    const read = ++latestRead.current;
    const reply = await api.accounts();
    if (!mounted.current || read !== latestRead.current) return;
    const failure = failureOf(reply);
    setReadFailure(failure);
    if (!failure) setUsers(reply.users);
  }, []);

  useEffect(() => {
    mounted.current = true;
    void reload();
    return () => {
      mounted.current = false;
    };
  }, [reload]);

  const rowKeys = listKeys(users?.map((row) => row.uid) ?? []);

  const announce = async (text: string, ms: number) => {
    setMessage(text);
    await reload();
    clearLater(ms);
  };

  return (
    <div data-testid="accounts.panel">
      <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
        <div style={{ fontSize: 13, fontWeight: 700, color: colors.text1 }}>账号</div>
        <div data-testid="accounts.message" style={{ flex: 1, fontSize: 12, color: colors.ok }}>
          {message}
        </div>
        <button
          type="button"
          onClick={() => setDrawer(newAccountDraft())}
          style={{
            height: 28,
            padding: "0 12px",
            borderRadius: radii.btn,
            fontSize: 12,
            fontWeight: 600,
            color: "#fff",
            background: colors.primary,
          }}
        >
          + 新建账号
        </button>
      </div>
      <div style={{ margin: "8px 0 12px", fontSize: 12, lineHeight: 1.7, color: colors.text3 }}>
        行情与信号对所有账号可见且完全一致；纸上账户按账号隔离，每人一本账。 账号只能由管理员创建。
      </div>
      <div role="table" style={{ fontSize: 12 }}>
        <div
          role="row"
          style={{
            display: "grid",
            gridTemplateColumns: columns,
            gap: 10,
            padding: "6px 0",
            color: colors.text4,
            borderBottom: `1px solid ${colors.line}`,
          }}
        >
          {["账号", "身份", "纸上账户", "最近登录"].map((h) => (
            <div role="columnheader" key={h}>
              {h}
            </div>
          ))}
          <div role="columnheader" style={{ textAlign: "right" }}>
            操作
          </div>
        </div>
        {users === null && (
          <Empty text={readFailure ? `没读到账号 —— ${whyUnread(readFailure)}` : "正在加载…"} />
        )}
        {users?.length === 0 && <Empty text="还没有账号" />}
        {users?.map((row, i) => {
          const [bookTop, bookSub] = bookLines(row);
          return (
            <div
              role="row"
              key={rowKeys[i]}
              data-testid={`accounts.row.${row.username}`}
              style={{
                display: "grid",
                gridTemplateColumns: columns,
                gap: 10,
                alignItems: "center",
                padding: "9px 0",
                borderBottom: `1px solid ${colors.line}`,
                opacity: row.disabled ? 0.55 : 1,
              }}
            >
              <div
                role="cell"
                style={{ display: "flex", alignItems: "center", gap: 8, minWidth: 0 }}
              >
                <span
                  style={{
                    width: 24,
                    height: 24,
                    flexShrink: 0,
                    borderRadius: "50%",
                    display: "inline-flex",
                    alignItems: "center",
                    justifyContent: "center",
                    fontSize: 11,
                    fontWeight: 700,
                    color: colors.text1,
                    background: colors.block,
                  }}
                >
                  {row.username.charAt(0).toUpperCase()}
                </span>
                <div style={{ minWidth: 0 }}>
                  <div style={{ color: colors.text1 }}>{row.username}</div>
                  <div style={{ fontSize: 10.5, color: colors.text5 }}>
                    {row.disabled ? "已停用 · " : ""}
                    {formatCreatedAt(row.created_at)}
                  </div>
                </div>
              </div>
              <div role="cell">
                <RoleTag admin={row.is_admin} />
              </div>
              <div role="cell" style={{ display: "flex", alignItems: "center", gap: 8 }}>
                <div style={{ flex: 1, minWidth: 0 }}>
                  <div style={{ color: colors.text1 }}>{bookTop}</div>
                  <div style={{ fontSize: 10.5, color: colors.text5 }}>{bookSub}</div>
                </div>
                <SmallButton onClick={() => setCapitalRow(row)}>改本金</SmallButton>
              </div>
              <div role="cell" style={{ color: colors.text3 }}>
                {formatLastLogin(row.last_login_at)}
              </div>
              <div role="cell" style={{ textAlign: "right" }}>
                <SmallButton onClick={() => setDrawer(draftFromAccount(row))}>编辑</SmallButton>
              </div>
            </div>
          );
        })}
      </div>
      {drawer && (
        <AccountDrawer
          key={drawer.uid ?? "new"}
          initial={drawer}
          isSelf={drawer.uid !== null && drawer.uid === me?.uid}
          onClose={() => setDrawer(null)}
          onSaved={() => {
            setDrawer(null);
            void announce("已保存，立即生效", 2400);
          }}
          onDelete={() => setDeleteRow(drawer.row)}
        />
      )}
      {capitalRow && (
        <CapitalResetDialog
          subject={capitalSubjectOf(capitalRow)}
          submit={async (capital) => outcomeOf(await api.setCapital(capitalRow.uid, { capital }))}
          onClose={() => setCapitalRow(null)}
          onDone={() => {
            setCapitalRow(null);
            // The own-capital card draws the signed-in user's book: it is read again when that
            // book was the one reset here.
            if (capitalRow.uid === me?.uid) void rereadMe();
            void announce("已重置：持仓、流水、曲线清空，上一局已归档", 3200);
          }}
        />
      )}
      {deleteRow && (
        <DeleteAccountDialog
          row={deleteRow}
          onClose={() => setDeleteRow(null)}
          onDone={(username) => {
            setDeleteRow(null);
            setDrawer(null);
            void announce(`已删除 ${username}，账本与日志一并清空`, 3600);
          }}
        />
      )}
    </div>
  );
}

function Empty({ text }: { text: string }) {
  return <div style={{ padding: "16px 0", color: colors.text4, textAlign: "center" }}>{text}</div>;
}

function SmallButton({ children, onClick }: { children: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      style={{
        height: 24,
        padding: "0 8px",
        flexShrink: 0,
        borderRadius: 6,
        fontSize: 11,
        color: colors.text2,
        background: colors.block,
        border: `1px solid ${colors.line}`,
      }}
    >
      {children}
    </button>
  );
}

/** Why the list was not read: the engine's own words when it refused, else that it is down. */
function whyUnread(failure: Failure): string {
  if (failure.kind === "down") return "引擎没响应";
  return refusalText(failure) ?? failure.message.trim();
}
