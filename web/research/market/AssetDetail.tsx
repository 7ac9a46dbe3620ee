import { useEffect, useState } from "react";

import { api } from "../../foundation/api";
import { staleSince, type Held } from "../../foundation/lastGood";
import type { DailyBar, MacroAsset } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { StaleNote } from "../../foundation/ui/StaleNote";
import { Tag } from "../../foundation/ui/Tag";
import { defaultVisibleBars, type MaList } from "../kline/klineLayout";
import { MaLegend, SvgKline } from "../kline/SvgKline";
import { CrossAssetMatrix } from "../strength/CrossAssetMatrix";
import { NormalizedCompare } from "../strength/NormalizedCompare";
import { RelativeStrengthGrid } from "../strength/RelativeStrengthGrid";
import {
  barCountLine,
  peerRank,
  rangeButtons,
  ytdBaseLine,
  type AssetClassGroup,
  type AssetView,
} from "./marketFrame";
import {
  marketChangeColor,
  marketFormatNumber,
  marketFormatPct,
  priceDigits,
} from "./marketFormat";
import { chartPanel, EmptyNote, FooterCells, toggleLook, ViewButtons } from "./marketUi";

interface History {
  bars: DailyBar[];
  ma5: MaList;
  ma10: MaList;
  ma20: MaList;
}

export interface AssetDetailProps {
  asset: MacroAsset | null;
  /** Every loaded asset of the board, of any group, in board order. */
  assets: readonly MacroAsset[];
  groups: readonly AssetClassGroup[];
  view: AssetView;
  onView: (view: AssetView) => void;
  onPick: (key: string) => void;
  onRefresh: () => void;
  asof: string;
  missingCount: number;
}

const views = [
  { value: "kline", label: "K 线" },
  { value: "matrix", label: "跨类强弱" },
  { value: "flow", label: "资金流向" },
  { value: "norm", label: "归一化" },
] as const;

export function AssetDetail({
  asset,
  assets,
  groups,
  view,
  onView,
  onPick,
  onRefresh,
  asof,
  missingCount,
}: AssetDetailProps) {
  const [visible, setVisible] = useState(defaultVisibleBars);
  // Every history fetched while the tab is open, by asset: returning to an asset asks again, and
  // a failed or not-ok answer then keeps the one fetched before, marked stale.
  const [histories, setHistories] = useState<Readonly<Record<string, Held<History>>>>({});
  const key = asset?.key;

  useEffect(() => {
    if (!key) return;
    let current = true;
    void api.macroBars(key).then((reply) => {
      // A reply for an asset that is no longer current must not be stored.
      if (!current) return;
      setHistories((all) => {
        const kept = all[key];
        if (reply?.ok) {
          const value = {
            bars: reply.bars,
            ma5: reply.ma5 ?? [],
            ma10: reply.ma10 ?? [],
            ma20: reply.ma20 ?? [],
          };
          return { ...all, [key]: { value, stale: false, at: Date.now() } };
        }
        return kept ? { ...all, [key]: { ...kept, stale: true } } : all;
      });
    });
    return () => {
      current = false;
    };
  }, [key]);

  if (!asset) {
    return (
      <EmptyNote big text="没有可用的大类资产数据。点右上角重试，或看后端是否配了行情源凭证。" />
    );
  }

  const peers = groups.find((g) => g.name === asset.group)?.assets ?? [];
  const rank = peerRank(peers, asset);
  const digits = priceDigits(asset.last);
  const history = histories[asset.key];
  const series = history
    ? history.value
    : { bars: asset.bars ?? [], ma5: asset.ma5, ma10: asset.ma10, ma20: asset.ma20 };
  const total = series.bars.length;
  const shown = Math.min(visible, total);
  const ranges = view === "kline" ? rangeButtons(total, shown) : [];

  return (
    <div data-testid="market.asset" style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", gap: 16 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ display: "flex", alignItems: "center", flexWrap: "wrap", gap: 6 }}>
            <span data-testid="market.assetName" style={{ fontSize: 16, fontWeight: 700 }}>
              {asset.name}
            </span>
            <Tag size="sm">{asset.group}</Tag>
            {asset.src && <Tag size="sm">{asset.src}</Tag>}
            {asset.note && (
              <Tag size="sm" tone="warn">
                {asset.note}
              </Tag>
            )}
            <span style={{ flex: 1 }} />
            <span style={{ fontSize: 11, color: colors.text5 }}>
              {`数据截止 ${asof || asset.asof}`}
              {missingCount > 0 && ` · ${missingCount} 个资产待接`}
            </span>
            <StaleNote at={staleSince(history)} testId="market.barsStale" />
            <button
              type="button"
              onClick={onRefresh}
              style={{ fontSize: 11, color: colors.primarySoft, padding: "0 4px" }}
            >
              刷新
            </button>
          </div>
          <div style={{ marginTop: 4, fontSize: 11.5, color: colors.text4 }}>
            {`组内排第 ${rank ?? "—"} / ${peers.length}（按 20 日涨跌）。日线按交易日对齐，跨市场不补前值。`}
          </div>
        </div>
        <div
          style={{
            textAlign: "right",
            fontFamily: fonts.mono,
            color: marketChangeColor(asset.chg1),
          }}
        >
          <div style={{ fontSize: 22, fontWeight: 700 }}>
            {marketFormatNumber(asset.last, digits)}
          </div>
          <div style={{ fontSize: 12 }}>{marketFormatPct(asset.chg1)}</div>
        </div>
      </div>

      <div style={{ display: "flex", alignItems: "center", gap: 10, flexWrap: "wrap" }}>
        <ViewButtons items={views} value={view} onChange={onView} />
        <span style={{ flex: 1 }} />
        {ranges.length > 0 && (
          <div style={{ display: "flex", alignItems: "center", gap: 4 }}>
            {ranges.map((r) => (
              <button
                key={r.label}
                type="button"
                title={`看最近 ${r.count} 根日线`}
                aria-pressed={r.active}
                onClick={() => setVisible(r.count)}
                style={toggleLook(r.active, 22)}
              >
                {r.label}
              </button>
            ))}
            <span className="mono" style={{ fontSize: 10.5, color: colors.text5, marginLeft: 4 }}>
              {barCountLine(total, series.bars[0]?.d)}
            </span>
          </div>
        )}
        {view === "kline" && <MaLegend />}
      </div>

      {view === "matrix" && <CrossAssetMatrix assets={assets} current={asset} onPick={onPick} />}
      {view === "flow" && <RelativeStrengthGrid assets={assets} onPick={onPick} />}
      {view === "norm" && <NormalizedCompare asset={asset} peers={peers} />}
      {view === "kline" && (
        <div style={{ ...chartPanel, height: 380 }}>
          <SvgKline
            bars={series.bars}
            ma5={series.ma5}
            ma10={series.ma10}
            ma20={series.ma20}
            digits={digits}
            visible={shown}
            onVisibleChange={setVisible}
          />
        </div>
      )}

      <FooterCells
        cells={footerOf(asset).map(([label, value, line]) => ({
          label,
          value: marketFormatPct(value),
          valueColor: marketChangeColor(value),
          line,
        }))}
      />
    </div>
  );
}

function footerOf(a: MacroAsset): [string, number | null, string][] {
  return [
    ["当日", a.chg1, a.asof],
    ["5 日", a.chg5, "近一周"],
    ["20 日", a.chg20, "近一月"],
    ["60 日", a.chg60, "近一季"],
    ["年初至今", a.ytd, ytdBaseLine(a.ytd_from)],
  ];
}
