import { useEffect, useState } from "react";

import { api } from "../foundation/api";
import {
  getToken,
  isEngineAddress,
  normalizeBaseUrl,
  setApiBase,
  setToken,
  useApiBase,
  useToken,
} from "../foundation/connection";
import type { EngineStatus, HealthReport } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { CardHead } from "./CardHead";
import { InfoRow } from "./InfoRow";
import { probeConnection, runModeRows, type TestState } from "./sectionTexts";
import { TextFieldRow } from "./TextFieldRow";

export interface ConnectionState {
  address: string;
  token: string;
  test: TestState;
  /** The last test failed with a token other than the stored one, which stays in use. */
  keptToken: boolean;
  health: HealthReport | null;
  engine: EngineStatus | null;
  setAddress: (text: string) => void;
  setTokenText: (text: string) => void;
  testConnection: () => Promise<void>;
}

/**
 * A field showing a stored value. A value stored anywhere on the page (the login dialog, a
 * password change, the test below) replaces the text shown, unless the field holds text the user
 * typed: text that would be stored as the value shown so far counts as that value.
 */
function useStoredField(
  stored: string,
  asStored: (text: string) => string,
): [string, (text: string) => void] {
  const [text, setText] = useState(stored);
  const [shownStored, setShownStored] = useState(stored);
  if (stored !== shownStored) {
    setShownStored(stored);
    if (asStored(text) === shownStored) setText(stored);
  }
  return [text, setText];
}

const trimmed = (text: string) => text.trim();

/**
 * Held by the Settings page for its whole visit: the address and token fields follow what is
 * stored, and the run mode is read once, whichever section is open.
 */
export function useConnectionState(): ConnectionState {
  const [address, setAddress] = useStoredField(useApiBase(), normalizeBaseUrl);
  const [token, setTokenText] = useStoredField(useToken(), trimmed);
  const [test, setTest] = useState<TestState>("idle");
  const [keptToken, setKeptToken] = useState(false);
  const [health, setHealth] = useState<HealthReport | null>(null);
  const [engine, setEngine] = useState<EngineStatus | null>(null);

  useEffect(() => {
    let live = true;
    void Promise.all([api.health(), api.engine()]).then(([h, e]) => {
      if (!live) return;
      setHealth(h);
      setEngine(e);
    });
    return () => {
      live = false;
    };
  }, []);

  // Any other scheme would be stored and then fail every request.
  // The token is stored only once the engine took it: a wrong one must not replace a working one.
  const testConnection = async () => {
    setKeptToken(false);
    if (!isEngineAddress(address)) {
      setTest("badAddress");
      return;
    }
    setApiBase(address);
    setTest("testing");
    const outcome = await probeConnection(address, token);
    if (outcome === "ok") setToken(token);
    else setKeptToken(token.trim() !== getToken());
    setTest(outcome);
  };

  return {
    address,
    token,
    test,
    keptToken,
    health,
    engine,
    setAddress,
    setTokenText,
    testConnection,
  };
}

// The result takes the rest of the button row, or a line of its own when the row is narrow.
const result = { flex: "1 1 240px", minWidth: 0, fontSize: 12 } as const;

export function ConnectionSection({ state }: { state: ConnectionState }) {
  const testing = state.test === "testing";
  return (
    <>
      <Card>
        <CardHead title="连接">
          桌面程序连接远程引擎时在这里填地址与凭据 （
          <b style={{ color: colors.text1 }}>存本机，不同步</b>
          ）。网页开发模式下地址可以留空，请求会经开发服务器的代理转给本机引擎。
        </CardHead>
        <TextFieldRow
          label="引擎地址"
          value={state.address}
          placeholder="https://engine.example.com（本机/同源可留空）"
          onChange={state.setAddress}
        />
        <TextFieldRow
          label="访问凭据"
          type="password"
          value={state.token}
          placeholder="登录票据，或服务端的 WORKBENCH_TOKEN（未启用鉴权可留空）"
          onChange={state.setTokenText}
        />
        <div
          style={{
            display: "flex",
            flexWrap: "wrap",
            alignItems: "center",
            gap: 10,
            marginTop: 10,
          }}
        >
          <button
            type="button"
            disabled={testing}
            onClick={() => void state.testConnection()}
            style={{
              height: 30,
              flexShrink: 0,
              whiteSpace: "nowrap",
              padding: "0 14px",
              borderRadius: radii.btn,
              fontSize: 12,
              fontWeight: 600,
              color: "#fff",
              background: colors.primary,
              ...(testing && { opacity: 0.6, cursor: "not-allowed" }),
            }}
          >
            {testing ? "测试中…" : "保存并测试"}
          </button>
          <button
            type="button"
            onClick={() => window.dispatchEvent(new CustomEvent("desk:show-login"))}
            style={{
              height: 30,
              flexShrink: 0,
              whiteSpace: "nowrap",
              padding: "0 14px",
              borderRadius: radii.btn,
              fontSize: 12,
              color: colors.text2,
              background: colors.block,
            }}
          >
            用账号密码重新登录
          </button>
          {state.test === "ok" && (
            <span data-testid="conn.result" style={{ ...result, color: colors.ok }}>
              连接正常，凭据有效
            </span>
          )}
          {state.test === "fail" && (
            <span data-testid="conn.result" style={{ ...result, color: colors.up }}>
              连接失败 —— 检查地址是否可达、凭据是否正确
              {state.keptToken && "。新凭据没有保存，仍在用原来的"}
            </span>
          )}
          {state.test === "badAddress" && (
            <span data-testid="conn.result" style={{ ...result, color: colors.up }}>
              引擎地址只能以 http:// 或 https:// 开头，没有保存
            </span>
          )}
        </div>
      </Card>
      <Card>
        <CardHead title="运行模式" />
        {runModeRows(state.health, state.engine).map((row) => (
          <InfoRow key={row.label} label={row.label} value={row.value} tone={row.tone} />
        ))}
      </Card>
    </>
  );
}
