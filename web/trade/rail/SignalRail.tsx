import { useCallback, useEffect, useMemo, useRef } from "react";

import { navigate } from "../../foundation/router";
import type { Signal } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { Select, type SelectOption } from "../../foundation/ui/Select";
import { WindowedList, type WindowedListHandle } from "../../foundation/ui/WindowedList";
import { SignalCard } from "./SignalCard";
import { datePresets } from "./signalRange";
import type { SignalRail as RailState } from "./useSignalRail";

export interface SignalRailProps {
  rail: RailState;
  symbolOptions: readonly SelectOption[];
  selected: string | null;
  onFocus: (signal: Signal) => void;
  /** A signal's card to bring to the middle of the list, once; then `onScrolled` is called. */
  scrollTo?: string | null;
  onScrolled?: () => void;
}

const linkButton = { color: colors.primarySoft, fontSize: 11 } as const;

const signalKey = (s: Signal) => s.dedup_key;
/** A card with its context line, as most are; the list measures each one it shows. */
const cardEstimate = 118;

export function SignalRail({
  rail,
  symbolOptions,
  selected,
  onFocus,
  scrollTo = null,
  onScrolled,
}: SignalRailProps) {
  const { page, filters, setFilters, replacing, loadingOlder } = rail;
  const signals = page?.signals;
  // null: the engine gave no count, so some may be unread.
  const unread = page ? (page.unread ?? null) : 0;
  const list = useRef<WindowedListHandle | null>(null);

  useEffect(() => {
    if (scrollTo === null) return;
    const frame = requestAnimationFrame(() => {
      const index = signals?.findIndex((s) => s.dedup_key === scrollTo) ?? -1;
      if (index >= 0) list.current?.scrollToIndex(index, { align: "center", behavior: "smooth" });
      onScrolled?.();
    });
    return () => cancelAnimationFrame(frame);
  }, [scrollTo, signals, onScrolled]);

  const renderCard = useCallback(
    (s: Signal) => (
      <SignalCard
        signal={s}
        selected={s.dedup_key === selected}
        onFocus={onFocus}
        onAsk={navigate}
      />
    ),
    [selected, onFocus],
  );

  const ruleOptions = useMemo(() => {
    const rules = [...new Set((signals ?? []).map((s) => s.rule_id))].sort((a, b) =>
      a < b ? -1 : a > b ? 1 : 0,
    );
    return [{ value: "", label: "全部规则" }, ...rules.map((r) => ({ value: r, label: r }))];
  }, [signals]);
  const symbolChoices = useMemo(
    () => [
      { value: "", label: "全部标的" },
      ...symbolOptions.map((o) => ({ value: o.value, label: o.label })),
    ],
    [symbolOptions],
  );

  return (
    <aside
      data-testid="rail"
      style={{
        display: "flex",
        flexDirection: "column",
        minHeight: 0,
        borderLeft: `1px solid ${colors.line}`,
        background: colors.card,
      }}
    >
      <div style={{ padding: "12px 14px 8px", display: "flex", flexDirection: "column", gap: 6 }}>
        <div style={{ display: "flex", alignItems: "baseline", gap: 8 }}>
          <span style={{ fontWeight: 700, color: colors.text1 }}>信号流</span>
          <span
            data-testid="rail.total"
            className="tnum"
            style={{ color: colors.text4, fontSize: 12 }}
          >
            {page ? (page.total ?? "—") : 0} 条
          </span>
        </div>
        <div
          data-testid="rail.read"
          style={{ display: "flex", alignItems: "center", fontSize: 11.5 }}
        >
          {unread === null || unread > 0 ? (
            <>
              <span className="tnum" style={{ color: colors.text3 }}>
                {unread ?? "—"} 条未读 · 已同步
              </span>
              <span style={{ flex: 1 }} />
              <button
                type="button"
                style={linkButton}
                title="把所有已落库的预警标为已读（不只是这一页）"
                onClick={() => void rail.markAllRead()}
              >
                全部标为已读
              </button>
            </>
          ) : (
            <span style={{ color: colors.text5 }}>全部已读 · 已同步</span>
          )}
        </div>
        <div style={{ display: "flex", justifyContent: "flex-end", gap: 6 }}>
          <Select
            width={92}
            value={filters.rule}
            options={ruleOptions}
            onChange={(rule) => setFilters({ rule })}
          />
          <Select
            width={92}
            value={filters.symbol}
            options={symbolChoices}
            onChange={(symbol) => setFilters({ symbol })}
            align="right"
          />
          <Select
            width={88}
            value={filters.preset}
            options={datePresets}
            onChange={(preset) => setFilters({ preset })}
            align="right"
          />
        </div>
        {filters.preset === "custom" && (
          <div style={{ display: "flex", justifyContent: "flex-end", gap: 6 }}>
            <input
              type="date"
              className="input tnum"
              title="从这一天起"
              value={filters.startDay}
              onChange={(e) => setFilters({ startDay: e.target.value })}
              style={{ height: 28, width: 128 }}
            />
            <input
              type="date"
              className="input tnum"
              title="到这一天止"
              value={filters.endDay}
              onChange={(e) => setFilters({ endDay: e.target.value })}
              style={{ height: 28, width: 128 }}
            />
          </div>
        )}
      </div>
      <div
        data-testid="rail.list"
        style={{
          flex: 1,
          minHeight: 0,
          overflowY: "auto",
          padding: "2px 12px 14px",
          display: "flex",
          flexDirection: "column",
          gap: 8,
        }}
      >
        {replacing && !signals?.length && (
          <div style={{ display: "flex", justifyContent: "center", padding: 24 }}>
            <span className="spinner" />
          </div>
        )}
        {!!signals?.length && (
          <WindowedList
            listRef={list}
            items={signals}
            itemKey={signalKey}
            renderItem={renderCard}
            estimateSize={cardEstimate}
            gap={8}
          />
        )}
        {!signals?.length && !replacing && (
          <div
            style={{
              color: colors.text5,
              fontSize: 12,
              textAlign: "center",
              padding: "24px 0 8px",
            }}
          >
            {filters.preset === "1" ? (
              <>
                <div>今天还没有信号（从昨晚 20:00 算起）</div>
                <button
                  type="button"
                  style={{ ...linkButton, marginTop: 8 }}
                  onClick={() => setFilters({ preset: "3" })}
                >
                  看近 3 天
                </button>
              </>
            ) : (
              "这个时间范围内没有信号"
            )}
          </div>
        )}
        {page?.has_older ? (
          <button
            type="button"
            data-testid="rail.older"
            disabled={loadingOlder}
            onClick={rail.loadOlder}
            style={{
              ...linkButton,
              padding: "8px 0",
              opacity: loadingOlder ? 0.6 : 1,
              cursor: loadingOlder ? "default" : "pointer",
            }}
          >
            {loadingOlder ? "加载中…" : "加载更早的"}
          </button>
        ) : (
          !!signals?.length && (
            <div
              style={{ color: colors.text5, fontSize: 11, textAlign: "center", padding: "8px 0" }}
            >
              已经到最早了
            </div>
          )
        )}
      </div>
    </aside>
  );
}
