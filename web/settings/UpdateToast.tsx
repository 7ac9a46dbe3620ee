import type { CSSProperties, ReactNode } from "react";

import { colors, radii } from "../foundation/theme";
import {
  clearUpdateError,
  dismissUpdate,
  installUpdate,
  useUpdateState,
  type UpdateState,
} from "./updateFlow";
import { downloadSizeText, progressPercent, toastHead } from "./updateTexts";

const pairButton: CSSProperties = {
  height: 32,
  borderRadius: radii.btn,
  fontSize: 12,
  fontWeight: 700,
};

function ButtonPair({
  second,
  first,
  onFirst,
  onSecond,
}: {
  first: string;
  second: string;
  onFirst: () => void;
  onSecond: () => void;
}) {
  return (
    <div style={{ display: "flex", gap: 8 }}>
      <button
        type="button"
        onClick={onFirst}
        style={{ ...pairButton, flex: 1, background: colors.block, color: colors.text2 }}
      >
        {first}
      </button>
      <button
        type="button"
        onClick={onSecond}
        style={{ ...pairButton, flex: 1.4, background: colors.primary, color: "#fff" }}
      >
        {second}
      </button>
    </div>
  );
}

function Progress({ state }: { state: UpdateState }) {
  const percent = progressPercent(state.progress);
  return (
    <div data-testid="update.progress">
      <div style={{ height: 4, borderRadius: 2, background: colors.block, overflow: "hidden" }}>
        <div
          data-testid="update.progressFill"
          style={{
            height: "100%",
            width: `${percent ?? 30}%`,
            background: colors.primary,
            transition: "width 180ms linear",
          }}
        />
      </div>
      <div
        style={{
          display: "flex",
          justifyContent: "space-between",
          marginTop: 6,
          fontSize: 11,
          color: colors.text3,
        }}
      >
        <span>{percent === null ? "下载中" : `${percent}%`}</span>
        <span className="mono">{downloadSizeText(state)}</span>
      </div>
    </div>
  );
}

const note = (text: string): ReactNode => (
  <div style={{ fontSize: 11, color: colors.text4 }}>{text}</div>
);

export function UpdateToast() {
  const state = useUpdateState();
  const head = toastHead(state);
  if (!head) return null;
  return (
    <div
      role="status"
      data-testid="update.toast"
      style={{
        position: "fixed",
        right: 20,
        bottom: 20,
        width: 392,
        zIndex: 60,
        display: "flex",
        flexDirection: "column",
        gap: 10,
        padding: 14,
        background: colors.card,
        border: `1px solid ${colors.lineStrong}`,
        borderRadius: radii.cardLg,
        boxShadow: "0 18px 48px rgba(0,0,0,0.55)",
      }}
    >
      <div style={{ display: "flex", alignItems: "flex-start", gap: 10 }}>
        <span
          style={{
            width: 7,
            height: 7,
            marginTop: 6,
            flexShrink: 0,
            borderRadius: "50%",
            background: head.dot,
          }}
        />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontSize: 13, fontWeight: 700, color: colors.text1 }}>{head.title}</div>
          <div style={{ marginTop: 2, fontSize: 11, color: colors.text4 }}>{head.sub}</div>
          {state.phase === "available" && state.notes && (
            <div
              style={{
                marginTop: 8,
                maxHeight: 96,
                overflowY: "auto",
                whiteSpace: "pre-wrap",
                fontSize: 11,
                lineHeight: 1.65,
                color: colors.text3,
              }}
            >
              {state.notes}
            </div>
          )}
        </div>
        {state.phase === "available" && (
          <button
            type="button"
            title="稍后（下次启动再提醒）"
            aria-label="稍后（下次启动再提醒）"
            onClick={dismissUpdate}
            style={{ fontSize: 14, lineHeight: 1, color: colors.text4 }}
          >
            ×
          </button>
        )}
      </div>
      {state.phase === "downloading" && <Progress state={state} />}
      {state.phase === "available" && (
        <ButtonPair
          first="稍后"
          second="立即更新"
          onFirst={dismissUpdate}
          onSecond={() => void installUpdate()}
        />
      )}
      {state.phase === "downloading" && note("下载完成后自动安装")}
      {state.phase === "installing" && note("正在启动安装程序…")}
      {state.phase === "error" && (
        <ButtonPair
          first="关闭"
          second="重试"
          onFirst={clearUpdateError}
          onSecond={() => void installUpdate()}
        />
      )}
    </div>
  );
}
