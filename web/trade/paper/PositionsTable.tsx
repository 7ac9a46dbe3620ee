import { useMemo, useState, type KeyboardEvent } from "react";

import { closeFractionLabel, formatNumber } from "../../foundation/format";
import { listKeys } from "../../foundation/listKeys";
import { positionKey, type PendingLine, type Position } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { EmptyState } from "../../foundation/ui/EmptyState";
import { Tag } from "../../foundation/ui/Tag";
import { WindowedList } from "../../foundation/ui/WindowedList";
import { LineStatus } from "../lines/LineStatus";
import { lineBasePrice, pendingByCode, pendingFor, type LineGuard } from "../lines/linesEditorMath";
import { targetsOf } from "../lines/positionLines";
import type { ActionOutcome, AddOutcome } from "./positionActions";
import { contractCode, daysToExpiry, signedPercentText } from "./paperMath";
import { PositionDetail } from "./PositionDetail";

export interface PositionsTableProps {
  positions: readonly Position[];
  instrument: string | undefined;
  pending: readonly PendingLine[] | undefined;
  guard: Partial<LineGuard> | undefined;
  busy: boolean;
  onToggleLock: (id: string, locked: boolean) => Promise<ActionOutcome>;
  onSetLines: (symbol: string, lines: Record<string, unknown>) => Promise<ActionOutcome>;
  onClose: (symbol: string, ratio: number) => Promise<ActionOutcome>;
  onAdd: (symbol: string, amount: number) => Promise<AddOutcome>;
  onFocusChart: (underlying: string) => void;
}

/** A row with a stop and one target line; the list measures each row it shows. */
const rowEstimate = 62;

const columns = "18px minmax(150px,1.5fr) 62px 56px 128px 116px minmax(158px,1.15fr) 92px";

function LockBadge({ p, onToggle }: { p: Position; onToggle: () => void }) {
  const locked = !!p.locked;
  return (
    <button
      type="button"
      data-testid="paper.lock"
      title={
        locked
          ? "已锁定：一键全平会跳过它。点击解锁"
          : "点击锁定：一键全平时跳过这一笔（逐笔平仓不受影响）"
      }
      onClick={(e) => {
        e.stopPropagation();
        onToggle();
      }}
      onKeyDown={(e) => e.stopPropagation()}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 3,
        height: 18,
        padding: "0 5px",
        marginLeft: 6,
        borderRadius: 5,
        fontSize: 10,
        color: locked ? colors.warn : colors.text5,
        background: locked ? "rgba(245,165,36,0.10)" : "transparent",
        border: `1px solid ${locked ? "rgba(245,165,36,0.30)" : "rgba(255,255,255,0.10)"}`,
      }}
    >
      <svg width="9" height="10" viewBox="0 0 9 10" aria-hidden>
        <rect x="0.5" y="4.5" width="8" height="5" rx="1" fill="none" stroke="currentColor" />
        <path
          d={locked ? "M2 4.5V3a2.5 2.5 0 0 1 5 0v1.5" : "M2 4.5V3a2.5 2.5 0 0 1 5 0"}
          fill="none"
          stroke="currentColor"
        />
      </svg>
      {locked ? "已锁" : "锁"}
    </button>
  );
}

function LinesCell({ p, wait }: { p: Position; wait: PendingLine | undefined }) {
  const targets = targetsOf(p);
  if (typeof p.stop !== "number" && targets.length === 0) {
    return <span style={{ fontSize: 11, color: colors.text5, textAlign: "right" }}>未设线</span>;
  }
  const base = lineBasePrice(p);
  const now = p.mark_underlying;
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 3, alignItems: "flex-end" }}>
      <LineStatus tone={colors.up} value={p.stop} base={base} now={now} />
      {targets.length === 0 ? (
        <LineStatus tone={colors.ok} value={null} base={base} now={now} />
      ) : (
        targets.map((t, i) => (
          <LineStatus
            key={i}
            tone={colors.ok}
            value={t.price}
            base={base}
            now={now}
            armed={t.armed !== false}
            suffix={closeFractionLabel(t.ratio ?? 1)}
          />
        ))
      )}
      {wait && (
        <div style={{ fontSize: 9.5, color: colors.warn }}>
          {wait.state === "pullback"
            ? `等回踩 ${formatNumber(wait.line)}`
            : `确认中 ${wait.span}/${wait.need}`}
        </div>
      )}
    </div>
  );
}

export function PositionsTable(props: PositionsTableProps) {
  const { positions, instrument, pending, guard, busy } = props;
  const [expanded, setExpanded] = useState<string | null>(null);
  // A refused lock changes nothing on the badge, so the engine's reason is said beside it.
  const [lockError, setLockError] = useState<{ key: string; text: string } | null>(null);
  const optionMode = instrument === "option";
  const waiting = useMemo(() => pendingByCode(pending), [pending]);

  if (positions.length === 0) {
    return (
      <EmptyState
        text="当前无持仓"
        hint={
          optionMode
            ? "期权模式：预警触发后，引擎按「临期 + 成交额」挑一档买权自动开仓。开出来之后点这一行可以按金额加仓、设止损止盈（线画在标的期货价上）、手了结。"
            : "期货模式：开仓与出场都由规则引擎决定，本页不提供手工开仓。"
        }
      />
    );
  }
  // Rows are keyed, and opened, by the position itself (its code, else its symbol), not by its
  // place in a list sorted by P&L: twins under one symbol keep their own rows, open detail and
  // editors across reloads. Only a key the engine lists twice is numbered.
  const rowKeys = listKeys(positions.map(positionKey));
  const shownExpanded = expanded !== null && rowKeys.includes(expanded) ? expanded : null;
  const toggle = (key: string) => setExpanded((cur) => (cur === key ? null : key));
  const toggleLock = async (p: Position, key: string) => {
    setLockError(null);
    const outcome = await props.onToggleLock(positionKey(p), !p.locked);
    if (!outcome.ok)
      setLockError({
        key,
        text: outcome.error || (p.locked ? "解锁失败" : "锁定失败"),
      });
  };

  return (
    <div style={{ fontSize: 12 }} data-testid="paper.positions">
      <div
        style={{
          display: "grid",
          gridTemplateColumns: columns,
          gap: 8,
          padding: "6px 10px",
          fontSize: 10.5,
          color: colors.text5,
        }}
      >
        <span />
        <span>合约</span>
        <span>{optionMode ? "类型" : "方向"}</span>
        <span style={{ textAlign: "right" }}>手数</span>
        <span style={{ textAlign: "right" }}>{optionMode ? "成本 / 最新" : "开仓 / 最新"}</span>
        <span style={{ textAlign: "right" }}>浮动盈亏</span>
        <span
          style={{ textAlign: "right" }}
          title="百分比相对**成交价**（开仓时的标的价），不是现价"
        >
          止损 / 止盈 <span style={{ color: colors.text5 }}>· 距成交</span>
        </span>
        <span style={{ textAlign: "right" }}>详情</span>
      </div>
      <WindowedList
        items={positions}
        itemKey={positionKey}
        estimateSize={rowEstimate}
        keepKeys={shownExpanded === null ? undefined : [shownExpanded]}
        renderItem={(p, i) => {
          const key = rowKeys[i]!;
          const option = p.instrument === "option";
          const open = shownExpanded === key;
          const jumps = optionMode && !!p.underlying;
          const activate = () => {
            if (jumps) props.onFocusChart(p.underlying!);
            else toggle(key);
          };
          const onKey = (e: KeyboardEvent) => {
            if (e.target !== e.currentTarget) return;
            if (e.key === "Enter" || e.key === " ") {
              e.preventDefault();
              activate();
            }
          };
          const pnl = p.unrealized_pnl;
          const pnlColor = typeof pnl === "number" && pnl < 0 ? colors.down : colors.up;
          return (
            <div data-testid="paper.row" data-symbol={p.symbol}>
              <div
                role="button"
                tabIndex={0}
                onClick={activate}
                onKeyDown={onKey}
                title={
                  jumps
                    ? `点击查看 ${contractCode(p.underlying)} 的 K 线（在图上可以直接拖止损止盈）`
                    : undefined
                }
                style={{
                  display: "grid",
                  gridTemplateColumns: columns,
                  gap: 8,
                  alignItems: "center",
                  padding: "8px 10px",
                  cursor: "pointer",
                  borderTop: `1px solid ${colors.line}`,
                  background: open ? colors.hover : undefined,
                  borderLeft: `2px solid ${open ? colors.primary : "transparent"}`,
                }}
              >
                <span
                  style={{
                    display: "inline-block",
                    transform: open ? "rotate(90deg)" : undefined,
                    color: open ? colors.primary : colors.text5,
                    fontSize: 9,
                  }}
                >
                  ▶
                </span>
                <div style={{ minWidth: 0 }}>
                  <div style={{ display: "flex", alignItems: "center", fontWeight: 600 }}>
                    <span style={{ overflow: "hidden", textOverflow: "ellipsis" }}>
                      {option ? p.code || p.symbol : p.name}
                    </span>
                    {option && <LockBadge p={p} onToggle={() => void toggleLock(p, key)} />}
                  </div>
                  <div style={{ fontSize: 10.5, color: colors.text5 }}>
                    {option
                      ? `行权 ${typeof p.strike === "number" ? formatNumber(p.strike, 0) : "--"} · 剩 ${daysToExpiry(p.expiry)} 天`
                      : p.symbol}
                  </div>
                  {lockError !== null && lockError.key === key && (
                    <div
                      role="alert"
                      data-testid="paper.lockError"
                      style={{ fontSize: 10.5, color: colors.up }}
                    >
                      {lockError.text}
                    </div>
                  )}
                </div>
                <span>
                  {option ? (
                    <Tag tone={p.is_call ? "up" : "down"} size="sm">
                      {p.is_call ? "认购" : "认沽"}
                    </Tag>
                  ) : (
                    <Tag tone={p.direction === "long" ? "up" : "down"} size="sm">
                      {p.direction === "long" ? "多" : "空"}
                    </Tag>
                  )}
                </span>
                <span className="tnum" style={{ textAlign: "right" }}>
                  {formatNumber(p.qty, 0)}
                </span>
                <span className="tnum" style={{ textAlign: "right" }}>
                  {p.avg_price > 0 ? formatNumber(p.avg_price) : "--"}
                  <span style={{ color: colors.text5 }}> → </span>
                  {typeof p.last_price === "number" ? (
                    <b style={{ color: colors.text1 }}>{formatNumber(p.last_price)}</b>
                  ) : (
                    <span style={{ color: colors.text5 }}>待行情</span>
                  )}
                </span>
                <span className="tnum" style={{ textAlign: "right", color: pnlColor }}>
                  {typeof pnl === "number" ? (
                    <>
                      <div>
                        {pnl >= 0 ? "+" : ""}
                        {formatNumber(pnl)}
                      </div>
                      <div style={{ fontSize: 10.5 }}>
                        {typeof p.unrealized_pct === "number"
                          ? signedPercentText(p.unrealized_pct)
                          : ""}
                      </div>
                    </>
                  ) : (
                    <span style={{ color: colors.text5 }}>--</span>
                  )}
                </span>
                <LinesCell p={p} wait={pendingFor(p, waiting)} />
                <span style={{ textAlign: "right" }}>
                  <button
                    type="button"
                    data-testid="paper.expand"
                    onClick={(e) => {
                      e.stopPropagation();
                      toggle(key);
                    }}
                    onKeyDown={(e) => e.stopPropagation()}
                    style={{ fontSize: 11, color: colors.primarySoft }}
                  >
                    {open ? "收起 ▴" : "详情 ▾"}
                  </button>
                </span>
              </div>
              {open && (
                <PositionDetail
                  p={p}
                  guard={guard}
                  wait={pendingFor(p, waiting)}
                  busy={busy}
                  onSetLines={props.onSetLines}
                  onClose={props.onClose}
                  onAdd={props.onAdd}
                />
              )}
            </div>
          );
        }}
      />
    </div>
  );
}
