import type { ReactNode } from "react";

import type { ScreenFilter, ScreenRow } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { EmptyState } from "../foundation/ui/EmptyState";
import { StaleNote } from "../foundation/ui/StaleNote";
import { MomentumBoard } from "./MomentumBoard";
import { NearExpiryTable } from "./NearExpiryTable";
import { ScreenHitRow } from "./ScreenHitRow";
import { SpreadScreenerTable } from "./SpreadScreenerTable";
import { filterHitCount, hasFixedHeader, screenerHeaders } from "./screeners";
import type { ScreenerState } from "./useScreener";

export interface KeyInstrumentsPanelProps {
  filters: readonly ScreenFilter[];
  screener: ScreenerState;
  onSelect: (id: string) => void;
  onCreateFilter: () => void;
  onDeepDive: (row: ScreenRow) => void;
  /** Absent where the filter has no full list. */
  onShowAll?: () => void;
}

function emptyText(note: string | null, basis: string | null): string {
  if (note) return note;
  return basis === "monitored"
    ? "引擎当前没有在盯任何品种 —— 去 config/rules 确认有没有启用中的规则。"
    : "当前筛选条件下没有命中品种。可调整阈值或新建筛选器。";
}

/** The rows of the selected filter in the layout that belongs to it. */
export function ScreenerBody({
  active,
  rows,
  onDeepDive,
  full = false,
}: {
  active: string;
  rows: readonly ScreenRow[];
  onDeepDive: (row: ScreenRow) => void;
  full?: boolean;
}): ReactNode {
  if (active === "momentum") {
    return full ? (
      <MomentumBoard
        rows={rows}
        onDeepDive={onDeepDive}
        size="md"
        maxWidth={880}
        maxHeight="100%"
      />
    ) : (
      <MomentumBoard rows={rows} onDeepDive={onDeepDive} />
    );
  }
  if (active === "spread") {
    return full ? (
      <SpreadScreenerTable rows={rows} onDeepDive={onDeepDive} size="md" maxHeight="100%" />
    ) : (
      <SpreadScreenerTable rows={rows} onDeepDive={onDeepDive} />
    );
  }
  if (active === "near-expiry" && !full)
    return <NearExpiryTable rows={rows} onDeepDive={onDeepDive} />;
  return (
    <div style={{ display: "flex", flexDirection: "column" }}>
      {rows.map((row, i) => (
        <ScreenHitRow key={`${row.symbol}|${i}`} row={row} onDeepDive={onDeepDive} />
      ))}
    </div>
  );
}

export function KeyInstrumentsPanel({
  filters,
  screener,
  onSelect,
  onCreateFilter,
  onDeepDive,
  onShowAll,
}: KeyInstrumentsPanelProps) {
  const { active, rows, note, basis, products, productsNote, loading, staleAt } = screener;
  const header = screenerHeaders(active);
  const selected = filters.find((f) => f.id === active);
  const conditions = selected?.conditions.length ?? 0;
  const caption = productsNote || note;

  return (
    <Card>
      <div data-testid="today.screener">
        <div style={{ display: "flex", alignItems: "baseline", gap: 10, marginBottom: 10 }}>
          <span data-testid="today.screener.title" style={{ fontSize: 14, fontWeight: 600 }}>
            {header.title}
          </span>
          <span style={{ fontSize: 11, color: colors.text5 }}>{header.hint}</span>
          <span style={{ flex: 1 }} />
          {!loading && <StaleNote at={staleAt} testId="today.screener.stale" />}
          {onShowAll && (
            <button
              type="button"
              data-testid="today.screener.all"
              onClick={onShowAll}
              style={{ fontSize: 12, color: colors.primarySoft }}
            >
              全部 →
            </button>
          )}
        </div>
        <div
          role="tablist"
          style={{ display: "flex", alignItems: "center", flexWrap: "wrap", gap: 6 }}
        >
          {filters.map((f) => {
            const on = f.id === active;
            const count = loading ? 0 : filterHitCount(rows, products, f.id, active);
            return (
              <button
                key={f.id}
                type="button"
                role="tab"
                aria-selected={on}
                onClick={() => onSelect(f.id)}
                style={{
                  height: 26,
                  padding: "0 10px",
                  borderRadius: 13,
                  fontSize: 12,
                  fontWeight: on ? 600 : 400,
                  color: on ? colors.primarySoft : colors.text3,
                  background: on ? "rgba(76,125,255,0.16)" : "transparent",
                  border: on ? "1px solid transparent" : `1px solid ${colors.line}`,
                }}
              >
                {f.name}
                {count > 0 && (
                  <span
                    data-testid="today.screener.count"
                    style={{ marginLeft: 6, fontSize: 10.5 }}
                  >
                    {count}
                  </span>
                )}
              </button>
            );
          })}
          <button
            type="button"
            onClick={onCreateFilter}
            style={{
              height: 26,
              padding: "0 10px",
              borderRadius: 13,
              fontSize: 12,
              color: colors.text4,
              border: `1px dashed ${colors.lineStrong}`,
            }}
          >
            ＋ 新建筛选
          </button>
          {!hasFixedHeader(active) && (
            <span style={{ fontSize: 11, color: colors.text5 }}>
              条件可自定义：指标 · 阈值 · 周期 · 推送方式
              {conditions > 0 && `（${conditions} 个条件）`}
            </span>
          )}
        </div>
        {basis === "monitored" && !loading && (
          <div
            style={{ display: "flex", alignItems: "center", gap: 8, marginTop: 10, fontSize: 11.5 }}
          >
            <span
              style={{
                padding: "1px 6px",
                borderRadius: radii.tag,
                background: colors.block,
                color: colors.text3,
              }}
            >
              监测清单
            </span>
            <span style={{ color: colors.text4 }}>
              当前没有持仓记录，这里列的是引擎正在盯的品种 —— 条件成立才会变成预警。
            </span>
          </div>
        )}
        <div style={{ marginTop: 10 }}>
          {loading ? (
            <div style={{ display: "grid", placeItems: "center", height: 80 }}>
              <span className="spinner" />
            </div>
          ) : rows.length === 0 ? (
            <EmptyState text={emptyText(note, basis)} />
          ) : (
            <>
              {caption && (
                <div style={{ fontSize: 11, color: colors.text5, marginBottom: 6 }}>{caption}</div>
              )}
              <ScreenerBody
                active={active}
                rows={active === "near-expiry" && products.length ? products : rows}
                onDeepDive={onDeepDive}
              />
            </>
          )}
        </div>
      </div>
    </Card>
  );
}
