import { memo } from "react";

import { formatAgo, formatClock, formatNumber } from "../../foundation/format";
import type { Signal } from "../../foundation/records";
import { colors, radii } from "../../foundation/theme";
import { Tag } from "../../foundation/ui/Tag";
import { signalAskLink } from "./signalLinks";
import { formatSignalContext } from "./signalContext";

export interface SignalCardProps {
  signal: Signal;
  onAsk: (to: string) => void;
  selected: boolean;
  onFocus: (signal: Signal) => void;
}

export const SignalCard = memo(function SignalCard({
  signal,
  onAsk,
  selected,
  onFocus,
}: SignalCardProps) {
  const s = signal;
  const context = formatSignalContext(s.context);
  const unread = !s.read;
  return (
    <div
      data-dedup={s.dedup_key}
      data-testid="rail.card"
      title="点一下，主图跳到这个标的并标出它的触发价"
      onClick={() => onFocus(s)}
      style={{
        position: "relative",
        padding: "9px 11px 8px 13px",
        borderRadius: radii.chip,
        cursor: "pointer",
        background: selected ? "rgba(76,125,255,0.07)" : s.read ? colors.surface : colors.card,
        border: `1px solid ${selected ? colors.primary : colors.lineStrong}`,
        overflow: "hidden",
        display: "flex",
        flexDirection: "column",
        gap: 3,
        fontSize: 12,
      }}
    >
      {unread && (
        <span
          data-testid="rail.card.unread"
          style={{
            position: "absolute",
            left: 0,
            top: 0,
            bottom: 0,
            width: 2.5,
            background: colors.up,
          }}
        />
      )}
      <div style={{ display: "flex", alignItems: "center", gap: 6 }}>
        {s.direction === "long" ? (
          <Tag tone="up" size="sm">
            偏多
          </Tag>
        ) : s.direction === "short" ? (
          <Tag tone="down" size="sm">
            偏空
          </Tag>
        ) : (
          <Tag tone="primary" size="sm">
            异动
          </Tag>
        )}
        <span
          className="mono"
          style={{
            fontWeight: 700,
            color: colors.text1,
            overflow: "hidden",
            textOverflow: "ellipsis",
          }}
        >
          {s.symbol}
        </span>
        <span style={{ flex: 1 }} />
        <span className="tnum" style={{ color: colors.text4, fontSize: 11 }}>
          {formatClock(s.fired_at)}
        </span>
      </div>
      <div className="mono" style={{ color: colors.text3, fontSize: 11 }}>
        {s.rule_id} · {s.timeframe}
      </div>
      <div style={{ display: "flex", alignItems: "baseline", gap: 6 }}>
        <span className="tnum" style={{ fontSize: 15, fontWeight: 700, color: colors.text1 }}>
          {formatNumber(s.trigger_price)}
        </span>
        <span style={{ color: colors.text5, fontSize: 11 }}>触发价</span>
        {s.priority === "high" && (
          <Tag tone="up" size="sm">
            高优先
          </Tag>
        )}
        {s.tentative && (
          <Tag tone="warn" size="sm">
            盘中预报
          </Tag>
        )}
      </div>
      {context && (
        <div
          className="mono"
          title={context}
          style={{
            color: colors.text4,
            fontSize: 10.5,
            whiteSpace: "nowrap",
            overflow: "hidden",
            textOverflow: "ellipsis",
          }}
        >
          {context}
        </div>
      )}
      <div style={{ display: "flex", alignItems: "center", color: colors.text5, fontSize: 10.5 }}>
        <span className="tnum">
          {s.trading_day} · {formatAgo(s.fired_at)}
        </span>
        <span style={{ flex: 1 }} />
        <button
          type="button"
          onClick={(e) => {
            e.stopPropagation();
            onAsk(signalAskLink(s));
          }}
          style={{ color: colors.primarySoft, fontSize: 11 }}
        >
          问为什么 →
        </button>
      </div>
    </div>
  );
});
