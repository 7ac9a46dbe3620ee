import { useEffect, useState, type KeyboardEvent } from "react";

import { pushEscapeHandler } from "../foundation/escape";
import type { ScreenRow } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { EmptyState } from "../foundation/ui/EmptyState";
import { StaleNote } from "../foundation/ui/StaleNote";
import { ScreenerBody } from "./KeyInstrumentsPanel";
import { filterScreenRows } from "./screeners";

export interface ScreenerFullModalProps {
  title: string;
  rows: readonly ScreenRow[];
  note: string | null;
  loading: boolean;
  /** When the rows shown were read, while a later read has failed; else null. */
  staleAt?: number | null;
  active: string;
  onClose: () => void;
  onDeepDive: (row: ScreenRow) => void;
}

export function ScreenerFullModal({
  title,
  rows,
  note,
  loading,
  staleAt = null,
  active,
  onClose,
  onDeepDive,
}: ScreenerFullModalProps) {
  const [typed, setTyped] = useState("");
  const matching = filterScreenRows(rows, typed);

  useEffect(
    () =>
      pushEscapeHandler(() => {
        onClose();
        return true;
      }),
    [onClose],
  );

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    // Escape closes this view only; nothing underneath should hear it.
    event.stopPropagation();
    event.nativeEvent.stopImmediatePropagation();
    onClose();
  };

  return (
    <div
      data-testid="screener.full"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 50,
        display: "grid",
        placeItems: "center",
        background: "rgba(6,8,14,0.62)",
        backdropFilter: "blur(3px)",
      }}
    >
      <div
        role="dialog"
        aria-label={title}
        onKeyDown={onKeyDown}
        style={{
          display: "flex",
          flexDirection: "column",
          width: "min(1180px, 96vw)",
          height: "min(86vh, 900px)",
          padding: 16,
          borderRadius: radii.cardLg,
          background: colors.card,
          border: `1px solid ${colors.lineStrong}`,
        }}
      >
        <div style={{ display: "flex", alignItems: "center", gap: 12, marginBottom: 10 }}>
          <span style={{ fontSize: 15, fontWeight: 600 }}>{title}</span>
          <span data-testid="screener.full.count" style={{ fontSize: 12, color: colors.text4 }}>
            共 {rows.length} 行{matching.length !== rows.length && ` · 筛选后 ${matching.length}`}
          </span>
          <span style={{ flex: 1 }} />
          <StaleNote at={staleAt} testId="screener.full.stale" />
          <input
            autoFocus
            data-testid="screener.full.search"
            value={typed}
            onChange={(e) => setTyped(e.target.value)}
            placeholder="搜索品种 / 合约代码"
            style={{
              width: 220,
              height: 30,
              padding: "0 10px",
              borderRadius: radii.btn,
              background: colors.block,
              border: `1px solid ${colors.line}`,
              color: colors.text1,
            }}
          />
          <button
            type="button"
            data-testid="screener.full.close"
            onClick={onClose}
            style={{ padding: "0 10px", height: 30, color: colors.text3 }}
          >
            关闭
          </button>
        </div>
        {note && <div style={{ fontSize: 12, color: colors.text4, marginBottom: 8 }}>{note}</div>}
        <div style={{ flex: 1, minHeight: 0, overflow: "auto" }}>
          {loading ? (
            <div style={{ display: "grid", placeItems: "center", height: "100%" }}>
              <span className="spinner" />
            </div>
          ) : matching.length === 0 ? (
            <EmptyState text={typed ? `没有匹配「${typed}」的行` : "没有命中"} />
          ) : (
            <ScreenerBody active={active} rows={matching} onDeepDive={onDeepDive} full />
          )}
        </div>
      </div>
    </div>
  );
}
