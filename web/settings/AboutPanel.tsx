import { useEffect, useState } from "react";

import { isDesktopShell } from "../foundation/connection";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { InfoRow } from "./InfoRow";
import { checkForUpdate, installUpdate, readAppVersion, useUpdateState } from "./updateFlow";
import { aboutStatus } from "./updateTexts";

function useAppVersion(inShell: boolean): string {
  const [version, setVersion] = useState("读取中…");
  useEffect(() => {
    if (!inShell) return;
    let live = true;
    void readAppVersion().then((v) => {
      if (live) setVersion(v || "未知");
    });
    return () => {
      live = false;
    };
  }, [inShell]);
  return inShell ? version : "网页预览";
}

export function AboutPanel() {
  const inShell = isDesktopShell();
  const version = useAppVersion(inShell);
  const state = useUpdateState();
  const busy =
    state.phase === "checking" || state.phase === "downloading" || state.phase === "installing";
  const disabled = busy || state.phase === "unconfigured" || !inShell;
  const status = aboutStatus(state);
  const label =
    state.phase === "available" ? "立即更新" : state.phase === "checking" ? "检查中…" : "检查更新";
  const run = () => {
    if (state.phase === "available") void installUpdate();
    else void checkForUpdate();
  };
  return (
    <Card>
      <div style={{ fontSize: 13, fontWeight: 700, color: colors.text1, marginBottom: 8 }}>
        关于
      </div>
      <InfoRow label="应用" value="Torvane工作台 · 个人 AI 工作台" />
      <InfoRow label="版本" value={version} />
      <InfoRow label="内核" value="Quenby 预警引擎 + AI 编排" />
      <div style={{ display: "flex", alignItems: "center", gap: 12, marginTop: 10 }}>
        <button
          type="button"
          data-testid="about.check"
          disabled={disabled}
          onClick={run}
          style={{
            height: 30,
            padding: "0 14px",
            borderRadius: radii.btn,
            fontSize: 12,
            fontWeight: 600,
            background: disabled ? colors.block : colors.primary,
            color: disabled ? colors.text5 : "#fff",
            cursor: disabled ? "not-allowed" : "pointer",
          }}
        >
          {label}
        </button>
        {status && (
          <span data-testid="about.status" style={{ fontSize: 12, color: status.color }}>
            {status.text}
          </span>
        )}
      </div>
      {!inShell && (
        <div style={{ marginTop: 8, fontSize: 11, color: colors.text4 }}>
          自动更新只在桌面客户端里可用
        </div>
      )}
    </Card>
  );
}
