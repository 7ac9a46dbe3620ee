import { useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import { setToken } from "../foundation/connection";
import { useMe } from "../foundation/me";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { AboutPanel } from "./AboutPanel";
import { CardHead } from "./CardHead";
import { InfoRow } from "./InfoRow";
import {
  checkNewPassword,
  PASSWORD_DONE,
  PASSWORD_FAILED,
  passwordRefusals,
  shortcutRows,
} from "./sectionTexts";
import { TextFieldRow } from "./TextFieldRow";
import { outcomeOf, refusalText } from "./writeRefusal";

function PasswordCard() {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [again, setAgain] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const changePassword = async () => {
    if (busy) return;
    setError("");
    setSuccess("");
    const refused = checkNewPassword(next, again);
    if (refused) {
      setError(refused);
      return;
    }
    setBusy(true);
    const sent = await api.changeMyPassword({ old_password: current, new_password: next });
    const reply = sent.ok ? sent.data : null;
    const token = typeof reply?.token === "string" ? reply.token.trim() : "";
    // The new token is stored even when the page has gone meanwhile: the old one is now void.
    if (token) setToken(token);
    if (!mounted.current) return;
    setBusy(false);
    if (token) {
      setCurrent("");
      setNext("");
      setAgain("");
      setSuccess(PASSWORD_DONE);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setSuccess(""), 4000);
      return;
    }
    setError(refusalText(passwordRefusals, PASSWORD_FAILED, outcomeOf(sent)));
  };

  const disabled = busy || !current || !next;
  return (
    <Card>
      <CardHead title="我的登录密码">
        改完这台设备会自动换新票据，不用重登；别的设备要重新登录 ——
        票据是按口令签的，改口令等于把旧票据全部作废。
      </CardHead>
      <TextFieldRow
        label="当前密码"
        type="password"
        value={current}
        placeholder="改密必须先验一次"
        onChange={setCurrent}
      />
      <TextFieldRow
        label="新密码"
        type="password"
        value={next}
        placeholder="至少 6 位"
        onChange={setNext}
      />
      <TextFieldRow
        label="再输一次"
        type="password"
        value={again}
        placeholder="重复新密码"
        onChange={setAgain}
      />
      <div style={{ display: "flex", alignItems: "center", gap: 10, marginTop: 10 }}>
        <button
          type="button"
          disabled={disabled}
          onClick={() => void changePassword()}
          style={{
            height: 30,
            padding: "0 14px",
            borderRadius: radii.btn,
            fontSize: 12,
            fontWeight: 600,
            color: "#fff",
            background: colors.primary,
            ...(disabled && { opacity: 0.5, cursor: "not-allowed" }),
          }}
        >
          {busy ? "保存中…" : "保存新密码"}
        </button>
        {error && (
          <span data-testid="password.error" style={{ fontSize: 12, color: colors.up }}>
            {error}
          </span>
        )}
        {success && (
          <span data-testid="password.success" style={{ fontSize: 12, color: colors.ok }}>
            {success}
          </span>
        )}
      </div>
    </Card>
  );
}

export function MiscSection() {
  const me = useMe();
  return (
    <>
      {me?.uid && <PasswordCard />}
      <Card>
        <CardHead title="快捷键" />
        {shortcutRows.map(([label, value]) => (
          <InfoRow key={label} label={label} value={value} />
        ))}
      </Card>
      <Card>
        <CardHead title="数据来源">
          行情与信号来自本机运行的 Quenby 引擎（SQLite 状态库 + Parquet 行情库），
          资讯由资讯域五源抓取汇总。全部数据留在本地，没有云端同步。
        </CardHead>
      </Card>
      <AboutPanel />
    </>
  );
}
