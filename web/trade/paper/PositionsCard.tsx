import { useEffect, useMemo, useState } from "react";

import type { TradeSnapshot } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { Button } from "../../foundation/ui/Button";
import { Card } from "../../foundation/ui/Card";
import { SectionHeader } from "../../foundation/ui/SectionHeader";
import { Tabs } from "../../foundation/ui/Tabs";
import { openPositionsWindow } from "../monitor/openPositionsWindow";
import type { LineGuard } from "../lines/linesEditorMath";
import {
  closeAllNotice,
  initialSort,
  nextSort,
  sortPositions,
  type CloseAllNotice,
  type SortKey,
} from "./paperMath";
import { CLOSE_ALL_TAKEN, type PositionActions } from "./positionActions";
import { PositionsTable } from "./PositionsTable";

export interface PositionsCardProps {
  s: TradeSnapshot;
  busy: boolean;
  actions: PositionActions;
  onFocusChart: (underlying: string) => void;
}

const confirmMs = 6000;

const noticeBorders: Record<CloseAllNotice["tone"], string> = {
  ok: "rgba(38,217,164,0.28)",
  warn: "rgba(245,165,36,0.28)",
  up: "rgba(245,71,92,0.28)",
};

const sortItems: { value: SortKey; label: string }[] = [
  { value: "pnl", label: "浮盈" },
  { value: "pct", label: "幅度" },
  { value: "notional", label: "市值" },
];

export function PositionsCard({ s, busy, actions, onFocusChart }: PositionsCardProps) {
  const [sort, setSort] = useState(initialSort);
  const [confirm, setConfirm] = useState(false);
  const [closingAll, setClosingAll] = useState(false);
  const [notice, setNotice] = useState<CloseAllNotice | null>(null);
  const [monitorMessage, setMonitorMessage] = useState("");
  const option = s.instrument === "option";
  const positions = useMemo(() => sortPositions(s.positions, sort), [s.positions, sort]);

  useEffect(() => {
    if (!confirm) return;
    const timer = setTimeout(() => setConfirm(false), confirmMs);
    return () => clearTimeout(timer);
  }, [confirm]);

  const closeAll = async () => {
    setClosingAll(true);
    setConfirm(false);
    const reply = await actions.closeAll();
    setClosingAll(false);
    // Taken without counts: the reloaded snapshot shows what is left.
    setNotice(reply === CLOSE_ALL_TAKEN ? null : closeAllNotice(reply));
  };

  return (
    <Card>
      <SectionHeader
        title={`持仓（${s.positions.length} 笔在仓）`}
        extra={
          <div style={{ display: "flex", alignItems: "center", gap: 10, flexWrap: "wrap" }}>
            <span style={{ fontSize: 11, color: colors.text5 }}>
              {option
                ? "点某一行看它的 K 线 · 线上的品种按 1m 收盘价判，插针不动"
                : "程序化出场：止损/止盈按规则自动执行"}
            </span>
            <Button
              style={{ height: 26, fontSize: 12, padding: "0 10px" }}
              onClick={() => void openPositionsWindow().then(setMonitorMessage)}
            >
              ⧉ 监控窗
            </Button>
            {option && s.positions.length > 0 && (
              <Button
                tone="up"
                style={{ height: 26, fontSize: 12, padding: "0 10px" }}
                disabled={busy || closingAll}
                onClick={() => setConfirm(true)}
              >
                {closingAll ? "全平中…" : "全部平仓"}
              </Button>
            )}
            {monitorMessage && (
              <span data-testid="paper.monitorMessage" style={{ fontSize: 11, color: colors.warn }}>
                {monitorMessage}
              </span>
            )}
            <Tabs
              variant="plain"
              items={sortItems}
              value={sort.key}
              onChange={(key) => setSort((cur) => nextSort(cur, key))}
            />
          </div>
        }
      />
      {confirm ? (
        <div
          data-testid="paper.confirmAll"
          style={{
            display: "flex",
            alignItems: "center",
            gap: 10,
            marginBottom: 10,
            padding: "8px 12px",
            borderRadius: 8,
            background: "rgba(245,71,92,0.06)",
            border: "1px solid rgba(245,71,92,0.32)",
            fontSize: 12,
          }}
        >
          <span style={{ flex: 1 }}>
            确认平掉全部 {s.positions.length} 笔？按最新报价成交，
            <span style={{ color: colors.text4 }}>不在交易时段的会被拒</span>
          </span>
          <Button onClick={() => setConfirm(false)}>取消</Button>
          <Button tone="up" onClick={() => void closeAll()}>
            确认全平
          </Button>
        </div>
      ) : (
        notice && (
          <div
            data-testid="paper.notice"
            style={{
              display: "flex",
              alignItems: "center",
              gap: 10,
              marginBottom: 10,
              padding: "8px 12px",
              borderRadius: 8,
              background: "rgba(255,255,255,0.03)",
              border: `1px solid ${noticeBorders[notice.tone]}`,
              color: colors[notice.tone],
              fontSize: 12,
            }}
          >
            <span style={{ flex: 1 }}>{notice.text}</span>
            <button type="button" title="收起" onClick={() => setNotice(null)}>
              ×
            </button>
          </div>
        )
      )}
      <PositionsTable
        positions={positions}
        instrument={s.instrument}
        pending={s.pending}
        guard={s.line_guard as Partial<LineGuard> | undefined}
        busy={busy}
        onToggleLock={actions.onToggleLock}
        onSetLines={actions.onSetLines}
        onClose={actions.onClose}
        onAdd={actions.onAdd}
        onFocusChart={onFocusChart}
      />
    </Card>
  );
}
