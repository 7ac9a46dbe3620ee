import { useEffect, useState } from "react";

import type { TradeLogEntry } from "../../foundation/replies";
import { pushEscapeHandler } from "../../foundation/escape";
import { navigate } from "../../foundation/router";
import { colors } from "../../foundation/theme";
import { Button } from "../../foundation/ui/Button";
import { Tag } from "../../foundation/ui/Tag";
import {
  diagnosticText,
  formatClockLocal,
  formatDateTimeLocal,
  formatPlain,
  formatYuan,
  presentMetrics,
  resultTagTone,
  toneColorOf,
} from "./tradeLogMath";

export interface TradeLogDrawerProps {
  row: TradeLogEntry;
  onClose: () => void;
}

const box = {
  background: colors.block,
  borderRadius: 10,
  padding: 12,
  marginTop: 14,
  fontSize: 12,
} as const;

export function TradeLogDrawer({ row, onClose }: TradeLogDrawerProps) {
  const [copied, setCopied] = useState(false);
  useEffect(() => pushEscapeHandler(() => (onClose(), true)), [onClose]);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1600);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    navigator.clipboard?.writeText(diagnosticText(row)).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  const metrics = presentMetrics(row);
  const tone = toneColorOf(row.tone);
  const lines: [string, string][] = [
    ["标的", row.symbol || "—"],
    ["合约", row.code || "—"],
    ["来源", row.source || "手动操作"],
    ["时间", formatDateTimeLocal(row.ts)],
    ["原因码", row.reason || "—"],
  ];
  return (
    <>
      <div
        onClick={onClose}
        style={{ position: "fixed", inset: 0, background: "rgba(0,0,0,0.45)", zIndex: 50 }}
      />
      <aside
        data-testid="log.drawer"
        style={{
          position: "fixed",
          top: 0,
          right: 0,
          bottom: 0,
          width: 520,
          maxWidth: "92vw",
          background: colors.surface,
          borderLeft: `1px solid ${colors.line}`,
          padding: 18,
          overflowY: "auto",
          zIndex: 51,
        }}
      >
        <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
          <span style={{ fontSize: 13, color: colors.text3 }}>{row.kind_label}记录</span>
          <Tag tone={resultTagTone(row.result)}>
            {row.result_label} · {formatClockLocal(row.ts)}
          </Tag>
          <span style={{ flex: 1 }} />
          <button type="button" title="关闭" onClick={onClose} style={{ color: colors.text3 }}>
            ✕
          </button>
        </div>
        <div style={{ fontSize: 19, fontWeight: 700, color: tone, marginTop: 12 }}>
          {row.reason_label}
        </div>
        {row.detail && (
          <div style={{ fontSize: 12.5, color: colors.text2, marginTop: 6 }}>{row.detail}</div>
        )}
        {row.count > 1 && (
          <div style={{ fontSize: 11.5, color: colors.text4, marginTop: 6 }}>
            {formatClockLocal(row.first_ts)} → {formatClockLocal(row.ts)} 之间同样的记录共{" "}
            {row.count} 条（已合并显示）
          </div>
        )}
        {metrics.length > 0 && (
          <div style={box}>
            <div style={{ fontSize: 11, color: colors.text4, marginBottom: 8 }}>
              {row.result === "fill" ? "这笔成交" : "当时的账本"}
            </div>
            <div style={{ display: "grid", gridTemplateColumns: "repeat(3, 1fr)", gap: 10 }}>
              {metrics.map((m) => (
                <div key={m.key}>
                  <div style={{ fontSize: 10.5, color: colors.text5 }}>{m.label}</div>
                  <div
                    className="tnum"
                    style={{
                      color: m.key === "premium_room" && m.value <= 0 ? colors.up : colors.text1,
                    }}
                  >
                    {m.money ? formatYuan(m.value) : formatPlain(m.value)}
                  </div>
                </div>
              ))}
            </div>
          </div>
        )}
        <div style={box}>
          <div style={{ fontSize: 11, color: colors.text4, marginBottom: 8 }}>这条记录</div>
          {lines.map(([label, value]) => (
            <div key={label} style={{ display: "flex", gap: 12, padding: "3px 0" }}>
              <span style={{ width: 52, color: colors.text5 }}>{label}</span>
              <span style={{ color: colors.text2 }}>{value}</span>
            </div>
          ))}
        </div>
        <div style={{ display: "flex", gap: 10, marginTop: 14 }}>
          <Button tone="primary" style={{ flex: 1 }} onClick={() => navigate("/settings")}>
            去调上限 / 设置
          </Button>
          <Button onClick={copy}>{copied ? "已复制" : "复制诊断信息"}</Button>
        </div>
        <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 12 }}>
          这条只记录动作，没有改动账户 —— 被拒不计入胜率与净值。
        </div>
      </aside>
    </>
  );
}
