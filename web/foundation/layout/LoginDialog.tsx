import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type ReactNode,
} from "react";

import { getApiBase, getToken } from "../connection";
import { loadApi } from "../lazyApi";
import type { EngineAuth } from "../records";
import { colors, radii } from "../theme";
import { isComposing, modalOpen } from "./modal";
import {
  addressFieldError,
  authSummary,
  isLoopbackAddress,
  loginStatusText,
  passwordLogin,
  storedUserName,
  tokenConnect,
  type LoginMode,
  type LoginState,
} from "./loginFlow";

/**
 * A failing engine or a refused token asks again after this long, so a "稍后" is not forever and
 * a page polling with a refused token does not pull the dialog back every few seconds.
 */
export const connFailedReopenMs = 60_000;

/** Why the dialog is asked for; the engine's own reasons are asked about at most once a minute. */
type Reason = "connFailed" | "unauthorized" | "user";
const reloadDelayMs = 400;

const probeHealthAt = async (address: string) => (await loadApi()).probeHealth(address);

export function LoginDialog() {
  const [open, setOpen] = useState(false);
  const [address, setAddress] = useState("");
  const [username, setUsername] = useState(storedUserName);
  const [password, setPassword] = useState("");
  const [token, setTokenField] = useState("");
  const [mode, setMode] = useState<LoginMode>("password");
  const [auth, setAuth] = useState<EngineAuth | null>(null);
  const [status, setStatus] = useState<LoginState>("idle");
  // Shown at the address field after a try with an address the page cannot talk to.
  const [addressError, setAddressError] = useState("");
  // Window events arrive outside React's render; these mirror what they need to see.
  const openRef = useRef(false);
  // A failed connection waits for the last opening of any kind; a refused token only for the
  // last time it was asked about itself, so that it is never hidden behind a connection notice.
  const lastOpening = useRef({ any: 0, unauthorized: 0 });
  // Counts openings and closings: a try belongs to the opening it was made in, and its answer
  // means nothing once the user has closed that one with "稍后".
  const visit = useRef(0);
  const panelRef = useRef<HTMLDivElement>(null);

  const show = useCallback((next: LoginState, reason: Reason) => {
    if (openRef.current) return;
    const now = Date.now();
    const last = lastOpening.current;
    if (reason === "connFailed" && now - last.any < connFailedReopenMs) return;
    if (reason === "unauthorized" && now - last.unauthorized < connFailedReopenMs) return;
    last.any = now;
    if (reason === "unauthorized") last.unauthorized = now;
    setAddress(getApiBase());
    setTokenField(getToken());
    setStatus(next);
    setAddressError("");
    visit.current += 1;
    openRef.current = true;
    setOpen(true);
  }, []);

  const hide = () => {
    visit.current += 1;
    openRef.current = false;
    setOpen(false);
  };

  useEffect(() => {
    const unauthorized = () => show("idle", "unauthorized");
    const asked = () => show("idle", "user");
    const connFailed = () => show("badAddr", "connFailed");
    window.addEventListener("desk:unauthorized", unauthorized);
    window.addEventListener("desk:show-login", asked);
    window.addEventListener("desk:conn-failed", connFailed);
    return () => {
      window.removeEventListener("desk:unauthorized", unauthorized);
      window.removeEventListener("desk:show-login", asked);
      window.removeEventListener("desk:conn-failed", connFailed);
    };
  }, [show]);

  // Without a token, an engine that wants a password login is asked for at start.
  useEffect(() => {
    if (getToken()) return;
    let live = true;
    void probeHealthAt(getApiBase()).then((reply) => {
      if (!live || !reply.reached || reply.json?.auth?.password !== true) return;
      // Opened meanwhile by an event, or closed again with "稍后": the user has been asked.
      if (visit.current !== 0) return;
      // An opening like any other: a failed connection right after "稍后" waits its minute.
      lastOpening.current.any = Date.now();
      setAddress(getApiBase());
      visit.current += 1;
      openRef.current = true;
      setOpen(true);
    });
    return () => {
      live = false;
    };
  }, []);

  // Learn which logins the engine offers each time the dialog opens.
  useEffect(() => {
    if (!open) return;
    let live = true;
    void probeHealthAt(getApiBase()).then((reply) => {
      if (!live || !reply.reached || !reply.ok) return;
      const offered = reply.json?.auth;
      if (!offered) return;
      setAuth(offered);
      if (!offered.password && offered.token) setMode("token");
    });
    return () => {
      live = false;
    };
  }, [open]);

  // The dialog is modal: the window's shortcuts wait while it is open, and the focus cannot
  // leave it, so that a password typed next never lands in a field hidden behind it.
  useLayoutEffect(() => {
    modalOpen.set(open);
    const panel = panelRef.current;
    if (!open || !panel) return;
    const focusable = () =>
      [...panel.querySelectorAll<HTMLElement>("input, button")].filter(
        (el) => !(el as HTMLButtonElement).disabled,
      );
    // The secret field first: the address is usually right already.
    const first = () =>
      panel.querySelector<HTMLElement>('input[type="password"]') ?? focusable()[0];
    if (!panel.contains(document.activeElement)) first()?.focus();
    const keepInside = (event: FocusEvent) => {
      if (!panel.contains(event.target as Node)) first()?.focus();
    };
    const wrapTab = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Tab") return;
      const fields = focusable();
      const at = fields.indexOf(document.activeElement as HTMLElement);
      const edge = event.shiftKey ? 0 : fields.length - 1;
      if (at >= 0 && at !== edge) return;
      event.preventDefault();
      fields.at(event.shiftKey ? -1 : 0)?.focus();
    };
    document.addEventListener("focusin", keepInside);
    document.addEventListener("keydown", wrapTab, true);
    return () => {
      document.removeEventListener("focusin", keepInside);
      document.removeEventListener("keydown", wrapTab, true);
      modalOpen.set(false);
    };
  }, [open, mode]);

  if (!open) return null;

  const submit = async () => {
    if (status === "testing") return;
    const refused = addressFieldError(address);
    setAddressError(refused);
    if (refused) return;
    setStatus("testing");
    const made = visit.current;
    const wanted = () => visit.current === made;
    const outcome =
      mode === "password"
        ? await passwordLogin(address, username, password, wanted)
        : await tokenConnect(address, token);
    // Given up meanwhile: no text in a later opening, and no reload under the page now in use.
    if (!wanted()) return;
    setStatus(outcome);
    if (outcome !== "ok") return;
    if (mode === "password") setPassword("");
    setTimeout(() => location.reload(), reloadDelayMs);
  };

  const submitOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !isComposing(event.nativeEvent)) void submit();
  };

  const statusText = loginStatusText(status, mode);
  const password_ = mode === "password";

  return (
    <div
      data-testid="login"
      role="dialog"
      aria-modal="true"
      aria-labelledby="login-title"
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 1000,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        background: "rgba(6,8,12,0.72)",
        backdropFilter: "blur(3px)",
        WebkitBackdropFilter: "blur(3px)",
      }}
      // A press on the backdrop would take the focus out of the fields.
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) event.preventDefault();
      }}
    >
      <div
        ref={panelRef}
        style={{
          width: 400,
          maxWidth: "calc(100vw - 32px)",
          display: "flex",
          flexDirection: "column",
          gap: 12,
          padding: 20,
          background: colors.card,
          border: `1px solid ${colors.line}`,
          borderRadius: radii.card,
          boxShadow: "0 24px 64px rgba(0,0,0,0.5)",
        }}
      >
        <h2
          id="login-title"
          data-testid="login.title"
          style={{ fontSize: 16, fontWeight: 600, color: colors.text1 }}
        >
          {password_ ? "登录工作台" : "连接引擎"}
        </h2>
        <p style={{ fontSize: 12, color: colors.text3, lineHeight: 1.6 }}>
          {password_
            ? "输入账号密码。登录一次可以管 30 天，过期或被踢下线会再问一次。"
            : "粘贴服务端的访问令牌（WORKBENCH_TOKEN）。脚本、CI 用的也是它。"}
        </p>
        <Field label="引擎地址">
          <input
            data-testid="login.address"
            value={address}
            onChange={(e) => {
              setAddress(e.target.value);
              setAddressError("");
            }}
            placeholder="https://engine.example.com（本机可留空）"
            spellCheck={false}
            aria-invalid={addressError !== ""}
            style={addressError ? { ...inputStyle, borderColor: colors.up } : inputStyle}
          />
          {addressError && (
            <span
              data-testid="login.addressError"
              role="alert"
              style={{ fontSize: 12, color: colors.up }}
            >
              {addressError}
            </span>
          )}
        </Field>
        {password_ ? (
          <>
            <Field label="用户名">
              <input
                data-testid="login.username"
                value={username}
                onChange={(e) => setUsername(e.target.value)}
                placeholder="admin"
                autoComplete="username"
                spellCheck={false}
                style={inputStyle}
              />
            </Field>
            <Field label="密码">
              <input
                data-testid="login.password"
                type="password"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
                onKeyDown={submitOnEnter}
                placeholder="登录密码"
                autoComplete="current-password"
                autoFocus
                style={inputStyle}
              />
            </Field>
          </>
        ) : (
          <Field label="访问令牌">
            <input
              data-testid="login.token"
              type="password"
              value={token}
              onChange={(e) => setTokenField(e.target.value)}
              onKeyDown={submitOnEnter}
              placeholder="WORKBENCH_TOKEN 的值"
              autoComplete="off"
              spellCheck={false}
              style={inputStyle}
            />
          </Field>
        )}
        {statusText && (
          <div
            data-testid="login.status"
            role="alert"
            style={{ fontSize: 12, color: status === "ok" ? colors.ok : colors.up }}
          >
            {statusText}
          </div>
        )}
        {status === "badAddr" && isLoopbackAddress(address) && (
          <div data-testid="login.loopbackHint" style={{ fontSize: 12, color: colors.text3 }}>
            {"127.0.0.1 指的是"}
            <strong>运行这个程序的这台电脑</strong>
            {"。引擎在另一台机器上时， 要填那台机器的局域网地址，例如"}
            <span className="mono">http://192.168.1.20:8000</span>
            {"。"}
          </div>
        )}
        <div style={{ display: "flex", gap: 8 }}>
          <button
            type="button"
            data-testid="login.submit"
            disabled={status === "testing"}
            onClick={() => void submit()}
            style={{
              flex: 1,
              height: 34,
              borderRadius: radii.btn,
              background: colors.primary,
              color: "#fff",
              fontSize: 13,
              fontWeight: 500,
              ...(status === "testing" && { opacity: 0.6, cursor: "not-allowed" }),
            }}
          >
            {status === "testing" ? "连接中…" : password_ ? "登录" : "保存并连接"}
          </button>
          <button
            type="button"
            data-testid="login.later"
            onClick={hide}
            style={{
              height: 34,
              padding: "0 16px",
              borderRadius: radii.btn,
              background: colors.block,
              border: `1px solid ${colors.line}`,
              color: colors.text3,
              fontSize: 13,
            }}
          >
            稍后
          </button>
        </div>
        <button
          type="button"
          data-testid="login.switchMode"
          onClick={() => {
            setMode(password_ ? "token" : "password");
            setStatus("idle");
          }}
          style={{ alignSelf: "flex-start", fontSize: 12, color: colors.primarySoft }}
        >
          {password_ ? "改用访问令牌连接" : "改用账号密码登录"}
        </button>
        {auth && (
          <div data-testid="login.auth" style={{ fontSize: 11, color: colors.text5 }}>
            这个引擎支持：{authSummary(auth)}
          </div>
        )}
      </div>
    </div>
  );
}

const inputStyle = {
  height: 34,
  padding: "0 10px",
  borderRadius: 8,
  background: colors.canvas,
  border: `1px solid ${colors.lineStrong}`,
  fontSize: 13,
  color: colors.text1,
} as const;

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label style={{ display: "flex", flexDirection: "column", gap: 5 }}>
      <span style={{ fontSize: 11.5, color: colors.text4 }}>{label}</span>
      {children}
    </label>
  );
}
