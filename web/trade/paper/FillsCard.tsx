import { useMemo } from "react";

import { formatNumber, signColor } from "../../foundation/format";
import { listKeys } from "../../foundation/listKeys";
import type { Fill, PaperReport } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { Button } from "../../foundation/ui/Button";
import { Card } from "../../foundation/ui/Card";
import { EmptyState } from "../../foundation/ui/EmptyState";
import { SectionHeader } from "../../foundation/ui/SectionHeader";
import { Select } from "../../foundation/ui/Select";
import { Tabs } from "../../foundation/ui/Tabs";
import { WindowedList } from "../../foundation/ui/WindowedList";
import { exportCsv } from "./exportCsv";
import { formatSignedYuan } from "./paperMath";
import {
  csvFileName,
  exitLabel,
  fillAction,
  formatFillTime,
  formatRate,
  isOptionFill,
  sortFills,
} from "./reportMath";
import { averageText } from "./StatsCards";

export interface PaperFilters {
  days: string;
  symbol: string;
  rule: string;
  closedOnly: boolean;
  view: "fills" | "bysymbol";
}

export const initialFilters: PaperFilters = {
  days: "0",
  symbol: "",
  rule: "",
  closedOnly: false,
  view: "fills",
};

export interface FillsCardProps {
  report: PaperReport | null;
  loading: boolean;
  filters: PaperFilters;
  onFilters: (next: PaperFilters) => void;
}

export function FillRow({ f }: { f: Fill }) {
  const option = isOptionFill(f);
  const entry = f.kind === "entry";
  return (
    <tr data-testid="paper.fill">
      <td style={{ color: colors.text3 }}>{formatFillTime(f.ts)}</td>
      <td style={{ fontFamily: fonts.mono, fontWeight: 500 }}>{f.symbol}</td>
      <td style={{ color: f.side === "buy" ? colors.up : colors.down }}>{fillAction(f)}</td>
      <td style={{ textAlign: "right" }}>
        {formatNumber(f.qty, 0)}
        {option && <span style={{ fontSize: 10, color: colors.text5 }}> 张</span>}
      </td>
      <td style={{ textAlign: "right" }}>
        {option && <span style={{ fontSize: 10, color: colors.text5 }}>权利金 </span>}
        {formatNumber(f.price)}
        {f.price_basis === "prev_settle" && (
          <span
            style={{ fontSize: 10, color: colors.warn, marginLeft: 3 }}
            title="这一档当日无成交，成交价按昨结算价估（滑点按两倍扣）"
          >
            估
          </span>
        )}
      </td>
      <td style={{ textAlign: "right" }}>¥{formatNumber(f.fee)}</td>
      <td style={{ textAlign: "right" }}>
        {entry ? (
          <span style={{ color: colors.text5 }}>--</span>
        ) : (
          <span style={{ color: signColor(f.realized), fontWeight: 500 }}>
            {formatSignedYuan(f.realized)}
          </span>
        )}
      </td>
      <td style={{ fontFamily: fonts.mono, fontSize: 11 }}>
        {f.rule_id || "--"}
        {entry ? " · 开仓" : ` · ${exitLabel(f.kind)}`}
      </td>
    </tr>
  );
}

const fillColumns = [
  "时间",
  "合约",
  "方向 / 开平",
  "手数",
  "成交价",
  "手续费",
  "平仓盈亏",
  "来源信号",
];

const fillKey = (f: Fill, i: number) => `${f.id}:${i}`;
const renderFill = (f: Fill) => <FillRow f={f} />;
const noFills: readonly Fill[] = [];

export function FillsCard({ report, loading, filters, onFilters }: FillsCardProps) {
  const set = (patch: Partial<PaperFilters>) => onFilters({ ...filters, ...patch });
  const fills = report?.fills ?? noFills;
  const sorted = useMemo(() => sortFills(fills), [fills]);
  const bySymbol = report?.by_symbol ?? [];
  // A row the engine repeats is keyed apart, so that no row of an earlier report stays on screen.
  const symbolKeys = listKeys(bySymbol.map((r) => `${r.symbol}:${r.instrument}`));
  const option = report?.stats?.instrument === "option";
  return (
    <Card>
      <SectionHeader
        title="交易明细（成交流水）"
        extra={
          <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
            {loading && <span style={{ fontSize: 11, color: colors.text5 }}>加载中…</span>}
            <Tabs
              variant="plain"
              items={[
                { value: "fills", label: "流水明细" },
                { value: "bysymbol", label: "按品种汇总" },
              ]}
              value={filters.view}
              onChange={(view) => set({ view })}
            />
          </div>
        }
      />
      <div
        style={{
          display: "flex",
          alignItems: "center",
          gap: 10,
          marginBottom: 10,
          flexWrap: "wrap",
        }}
      >
        <Tabs
          variant="plain"
          items={[
            { value: "0", label: "全部时间" },
            { value: "1", label: "今日" },
            { value: "7", label: "近 7 日" },
            { value: "30", label: "近 30 日" },
          ]}
          value={filters.days}
          onChange={(days) => set({ days })}
        />
        <Select
          width={150}
          value={filters.symbol}
          onChange={(symbol) => set({ symbol })}
          options={[
            { value: "", label: "全部合约" },
            ...bySymbol.map((r) => ({ value: r.symbol, label: r.symbol })),
          ]}
        />
        <Select
          width={150}
          value={filters.rule}
          onChange={(rule) => set({ rule })}
          options={[
            { value: "", label: "全部规则" },
            ...(report?.by_rule ?? []).map((r) => ({ value: r.rule_id, label: r.rule_id })),
          ]}
        />
        <Tabs
          variant="plain"
          items={[
            { value: "all", label: "全部" },
            { value: "closed", label: "仅平仓" },
          ]}
          value={filters.closedOnly ? "closed" : "all"}
          onChange={(v) => set({ closedOnly: v === "closed" })}
        />
        <span style={{ flex: 1 }} />
        <Button
          tone="primary"
          style={{ fontSize: 11, height: 28 }}
          disabled={fills.length === 0}
          onClick={() => exportCsv(fills as unknown as Record<string, unknown>[], csvFileName())}
        >
          导出 CSV
        </Button>
      </div>
      {filters.view === "fills" ? (
        fills.length === 0 ? (
          <EmptyState text="暂无成交记录" />
        ) : (
          <div className="zq-scroll">
            <table className="zq-rows" style={{ width: "100%", fontSize: 12 }}>
              <thead>
                <tr>
                  {fillColumns.map((c, i) => (
                    <th key={c} style={{ textAlign: i < 3 || i === 7 ? "left" : "right" }}>
                      {c}
                    </th>
                  ))}
                </tr>
              </thead>
              <WindowedList
                as="tbody"
                columns={fillColumns.length}
                items={sorted}
                itemKey={fillKey}
                renderItem={renderFill}
                estimateSize={22}
              />
            </table>
          </div>
        )
      ) : bySymbol.length === 0 ? (
        <EmptyState text="有平仓记录后按品种汇总" />
      ) : (
        <div className="zq-scroll">
          <table className="zq-rows" style={{ width: "100%", fontSize: 12 }}>
            <thead>
              <tr>
                <th style={{ textAlign: "left" }}>品种</th>
                <th style={{ textAlign: "right" }}>平仓笔数</th>
                <th style={{ textAlign: "right" }}>胜 / 负</th>
                <th style={{ textAlign: "right" }}>胜率</th>
                <th style={{ textAlign: "right" }}>手续费</th>
                <th style={{ textAlign: "right" }}>累计盈亏 ↓</th>
                <th style={{ textAlign: "right" }}>{option ? "平均回报" : "平均 R"}</th>
              </tr>
            </thead>
            <tbody>
              {bySymbol.map((r, i) => (
                <tr key={symbolKeys[i]}>
                  <td style={{ fontFamily: fonts.mono }}>{r.symbol}</td>
                  <td style={{ textAlign: "right" }}>{r.closed_trades}</td>
                  <td style={{ textAlign: "right" }}>
                    {r.wins} / {r.losses}
                  </td>
                  <td style={{ textAlign: "right" }}>{formatRate(r.win_rate)}</td>
                  <td style={{ textAlign: "right" }}>¥{formatNumber(r.total_fees)}</td>
                  <td style={{ textAlign: "right", color: signColor(r.net_pnl), fontWeight: 600 }}>
                    {formatSignedYuan(r.net_pnl)}
                  </td>
                  <td style={{ textAlign: "right", color: signColor(r.avg_r ?? 0) }}>
                    {averageText(r.avg_r, r.r_kind)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </Card>
  );
}
