import { Fragment } from "react";

import { listKeys } from "../../foundation/listKeys";
import type { SpreadDef, SpreadPair } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { Tag } from "../../foundation/ui/Tag";
import { MaLegend, SvgKline } from "../kline/SvgKline";
import type { BoardRead, PairView } from "../market/marketFrame";
import {
  formatUnitChange,
  marketChangeColor,
  marketFormatNumber,
  numberOrNull,
  priceDigits,
} from "../market/marketFormat";
import { chartPanel, EmptyNote, FooterCells, ViewButtons } from "../market/marketUi";
import { RankRow } from "../market/RankBar";
import {
  kindLabel,
  kindSign,
  percentileText,
  spreadStatCells,
  type CatalogEntry,
} from "./spreadDefs";
import { SpreadDefsEditor } from "./SpreadDefsEditor";
import { rankSpreads } from "./spreadRanking";
import type { SpreadEdit } from "./spreadSaves";

export interface SpreadDetailProps {
  pair: SpreadPair | null;
  pairs: readonly SpreadPair[];
  /** A board that could not be read says nothing of the list of pairs. */
  read: BoardRead;
  view: PairView;
  onView: (view: PairView) => void;
  /** The definitions with the user's unstored edits; null while the engine's list has not come. */
  defs: readonly SpreadDef[] | null;
  source: string;
  catalog: readonly CatalogEntry[];
  saving: boolean;
  error: string;
  onEdit: (edit: SpreadEdit) => void;
  onRestore: () => void;
}

export function SpreadDetail(props: SpreadDetailProps) {
  const { pair, pairs, read, view, onView } = props;
  const editor = view === "config";
  if (!pair && !editor) {
    if (read === "failed") return <EmptyNote big text="取不到价差数据" />;
    return <EmptyNote big text="还没有可用价差。去「配置」里加一对，或点「恢复默认」。" />;
  }
  const stats = pair?.stats;
  const digits = priceDigits(stats?.cur);
  const views = [
    { value: "kline", label: pair?.kind === "spread" ? "价差 K 线" : "比值 K 线" },
    { value: "rank", label: "价差排名" },
  ] as const;

  return (
    <div data-testid="market.spread" style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", gap: 16 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ display: "flex", alignItems: "center", gap: 6 }}>
            <span data-testid="market.spreadTitle" style={{ fontSize: 16, fontWeight: 700 }}>
              {editor ? "价差配置" : pair!.name}
            </span>
            <Tag size="sm">
              {editor
                ? props.source === "user"
                  ? "自己配的"
                  : "内置清单"
                : `${kindLabel(pair!.kind)} · ${pair!.aname} ${kindSign(pair!.kind)} ${pair!.bname}`}
            </Tag>
          </div>
          <div style={{ marginTop: 4, fontSize: 11.5, color: colors.text4 }}>
            {editor
              ? "配自己盯的那几对：挑两端资产、选比值还是差价。改动即时保存到本机（data/spreads.user.yaml），重启引擎还在。"
              : pair!.note}
          </div>
        </div>
        {!editor && stats && (
          <div
            style={{
              textAlign: "right",
              fontFamily: fonts.mono,
              color: marketChangeColor(stats.chg1),
            }}
          >
            <div style={{ fontSize: 22, fontWeight: 700 }}>
              {marketFormatNumber(stats.cur, digits)}
            </div>
            <div data-testid="market.spreadChange" style={{ fontSize: 12 }}>
              {formatUnitChange(stats.chg1, stats.chg_unit, " 元/吨")}
            </div>
          </div>
        )}
      </div>

      <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
        <ViewButtons items={views} value={editor ? null : view} onChange={onView} />
        <span style={{ flex: 1 }} />
        {view === "kline" && <MaLegend />}
      </div>

      {editor && (
        <SpreadDefsEditor
          defs={props.defs}
          source={props.source}
          catalog={props.catalog}
          saving={props.saving}
          error={props.error}
          onEdit={props.onEdit}
          onRestore={props.onRestore}
        />
      )}
      {view === "rank" && <SpreadRanking pairs={pairs} current={pair} />}
      {view === "kline" && (
        <div style={{ ...chartPanel, height: 360 }}>
          {pair ? (
            <SvgKline
              bars={pair.bars ?? []}
              ma5={pair.ma5}
              ma10={pair.ma10}
              ma20={pair.ma20}
              digits={digits}
            />
          ) : (
            <EmptyNote text="没有可画的价差" />
          )}
        </div>
      )}

      {!editor && stats && (
        <FooterCells
          cells={spreadStatCells(stats).map((c) => ({
            label: c.label,
            value: c.value,
            valueColor: c.color,
            line: c.line,
            lineColor: c.color,
          }))}
        />
      )}
    </div>
  );
}

function SpreadRanking({
  pairs,
  current,
}: {
  pairs: readonly SpreadPair[];
  current: SpreadPair | null;
}) {
  const groups = rankSpreads(pairs);
  const keys = groups.map((group) => listKeys(group.pairs.map((p) => p.id)));
  return (
    <div data-testid="market.spreadRank" style={{ display: "grid", gap: 4 }}>
      {groups.map((group, g) => (
        <Fragment key={group.unit}>
          {groups.length > 1 && (
            <div style={{ fontSize: 11, color: colors.text5, paddingTop: 4 }}>
              {group.unit === "%" ? "按 % 计" : "按 元 计"}
            </div>
          )}
          {group.pairs.map((p, i) => {
            const chg = numberOrNull(p.stats?.chg20);
            const pct = numberOrNull(p.stats?.pct);
            return (
              <RankRow
                key={keys[g]![i]}
                name={p.name}
                current={p === current}
                value={chg ?? 0}
                scale={group.scale}
                lastWidth={64}
              >
                <span
                  style={{
                    textAlign: "right",
                    fontFamily: fonts.mono,
                    color: marketChangeColor(chg),
                  }}
                >
                  {formatUnitChange(chg, p.stats?.chg_unit ?? "")}
                </span>
                <span style={{ textAlign: "right", fontFamily: fonts.mono, color: colors.text4 }}>
                  {percentileText(pct)}
                </span>
              </RankRow>
            );
          })}
        </Fragment>
      ))}
    </div>
  );
}
