import { useState } from "react";

import { api } from "../../foundation/api";
import type { Permissions } from "../../foundation/records";
import { colors, radii } from "../../foundation/theme";
import { outcomeOf, refusalText } from "../writeRefusal";
import {
  draftRequest,
  permissionKeys,
  SAVE_FAILED,
  saveRefusals,
  type AccountDraft,
} from "./accountText";
import { DangerBox, FooterButton, FormField, inputStyle, SwitchRow } from "./formParts";
import { Overlay } from "./Overlay";

export interface AccountDrawerProps {
  initial: AccountDraft;
  /** The signed-in user's own account: it cannot be deleted from here. */
  isSelf: boolean;
  onClose: () => void;
  onSaved: () => void;
  onDelete: () => void;
}

function Group({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 8 }}>
      <div style={{ fontSize: 11.5, fontWeight: 600, color: colors.text4 }}>{title}</div>
      {children}
    </div>
  );
}

export function AccountDrawer({ initial, isSelf, onClose, onSaved, onDelete }: AccountDrawerProps) {
  const [draft, setDraft] = useState(initial);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const isNew = draft.uid === null;

  const setPerm = (key: keyof Permissions, on: boolean) =>
    setDraft((d) => ({ ...d, perms: { ...d.perms, [key]: on ? 1 : 0 } }));

  const save = async () => {
    setSaving(true);
    setError("");
    const request = draftRequest(draft);
    if (!request.ok) {
      setError(request.reason);
      setSaving(false);
      return;
    }
    const outcome = outcomeOf(
      request.kind === "create"
        ? await api.createAccount(request.body)
        : await api.updateAccount(request.uid, request.body),
    );
    setSaving(false);
    if (outcome.ok) onSaved();
    else setError(refusalText(saveRefusals, SAVE_FAILED, outcome));
  };

  return (
    <Overlay
      dim="rgba(4,6,10,.42)"
      zIndex={70}
      busy={saving}
      onClose={onClose}
      align="right"
      label={isNew ? "新建账号" : draft.username}
    >
      <div
        data-testid="accounts.drawer"
        style={{
          width: 470,
          height: "100vh",
          display: "flex",
          flexDirection: "column",
          background: colors.surface,
          borderLeft: `1px solid ${colors.lineStrong}`,
        }}
      >
        <div style={{ padding: "16px 20px", borderBottom: `1px solid ${colors.line}` }}>
          <div style={{ fontSize: 15, fontWeight: 700, color: colors.text1 }}>
            {isNew ? "新建账号" : draft.username}
          </div>
          <div style={{ marginTop: 3, fontSize: 11.5, color: colors.text4 }}>
            子账号 · 权限由管理员分配
          </div>
        </div>
        <div
          style={{
            flex: 1,
            overflowY: "auto",
            padding: "16px 20px",
            display: "flex",
            flexDirection: "column",
            gap: 16,
          }}
        >
          {isNew ? (
            <>
              <FormField label="账号">
                <input
                  value={draft.username}
                  placeholder="例如 trader01"
                  autoComplete="off"
                  disabled={saving}
                  onChange={(e) => setDraft({ ...draft, username: e.target.value })}
                  style={inputStyle}
                />
              </FormField>
              <FormField label="初始密码">
                <input
                  type="password"
                  autoComplete="new-password"
                  value={draft.password}
                  placeholder="至少 6 位"
                  disabled={saving}
                  onChange={(e) => setDraft({ ...draft, password: e.target.value })}
                  style={inputStyle}
                />
              </FormField>
            </>
          ) : (
            <FormField label="重置密码（留空表示不改）">
              <input
                type="password"
                autoComplete="new-password"
                value={draft.password}
                placeholder="留空则不修改"
                disabled={saving}
                onChange={(e) => setDraft({ ...draft, password: e.target.value })}
                style={inputStyle}
              />
            </FormField>
          )}
          {draft.isAdmin ? (
            <div
              style={{
                padding: "10px 12px",
                borderRadius: radii.btn,
                background: colors.block,
                fontSize: 12,
                color: colors.text3,
              }}
            >
              管理员默认拥有全部四项能力，不需要逐项开关。
            </div>
          ) : (
            <Group title="权限">
              {permissionKeys.map(({ key, label, hint }) => (
                <SwitchRow
                  key={key}
                  label={label}
                  hint={hint}
                  on={draft.perms[key] === 1}
                  disabled={saving}
                  onChange={(on) => setPerm(key, on)}
                />
              ))}
            </Group>
          )}
          {!isNew && !draft.isAdmin && (
            <Group title="状态">
              <SwitchRow
                danger
                label="停用这个账号"
                hint="只挡住登录，持仓、流水、权益都留着；重新启用后接着用"
                on={draft.disabled}
                disabled={saving}
                onChange={(disabled) => setDraft({ ...draft, disabled })}
              />
            </Group>
          )}
          {!isNew && !isSelf && (
            <Group title="危险操作">
              <DangerBox>
                <button
                  type="button"
                  disabled={saving}
                  onClick={onDelete}
                  style={{
                    height: 30,
                    padding: "0 12px",
                    marginBottom: 8,
                    borderRadius: radii.btn,
                    fontSize: 12,
                    fontWeight: 600,
                    color: colors.up,
                    background: "rgba(245,71,92,.12)",
                  }}
                >
                  删除这个账号
                </button>
                <div>
                  连带清掉它的账本、流水、权益曲线、归档与动作日志，
                  <b style={{ color: colors.up }}>不能撤销</b>。 只想挡住登录，用上面的「停用」——
                  停用会保留全部数据。
                </div>
              </DangerBox>
            </Group>
          )}
        </div>
        <div style={{ padding: "12px 20px", borderTop: `1px solid ${colors.line}` }}>
          {error && <div style={{ marginBottom: 8, fontSize: 12, color: colors.up }}>{error}</div>}
          <div style={{ display: "flex", gap: 8 }}>
            <FooterButton tone="plain" disabled={saving} onClick={onClose}>
              取消
            </FooterButton>
            <FooterButton tone="primary" disabled={saving} onClick={() => void save()}>
              {saving ? "保存中…" : "保存"}
            </FooterButton>
          </div>
        </div>
      </div>
    </Overlay>
  );
}
