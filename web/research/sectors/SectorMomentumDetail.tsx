import { printable } from "../../foundation/format";
import { listKeys } from "../../foundation/listKeys";
import { colors, fonts } from "../../foundation/theme";
import { Tag } from "../../foundation/ui/Tag";
import type { BoardRead, SectorView } from "../market/marketFrame";
import { marketChangeColor, marketFormatPct } from "../market/marketFormat";
import { chartPanel, EmptyNote, FooterCells, ViewButtons } from "../market/marketUi";
import { legendMembers, memberLineColor, type MomentumSector } from "./momentum";
import { SectorOverlayChart } from "./SectorOverlayChart";
import { SectorRankList } from "./SectorRankList";

const views = [
  { value: "overlay", label: "板块内叠加" },
  { value: "rank", label: "板块排名" },
] as const;

export function SectorMomentumDetail({
  sector,
  sectors,
  read,
  view,
  onView,
}: {
  sector: MomentumSector | null;
  sectors: readonly MomentumSector[];
  /** A board that could not be read says nothing of the local data. */
  read: BoardRead;
  view: SectorView;
  onView: (view: SectorView) => void;
}) {
  if (!sector) {
    if (read === "failed") return <EmptyNote big text="取不到板块数据" />;
    return (
      <EmptyNote big text="还没有板块数据。板块动量读的是本机落盘日线 —— 引擎没跑过就没有。" />
    );
  }
  const members = sector.members;
  const memberKeys = listKeys(members.map((m) => m.key));
  const first = members[0];
  const last = members[members.length - 1];
  const turnover = printable(sector.turnover20) ? sector.turnover20.toFixed(1) : "--";

  return (
    <div data-testid="market.sector" style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", gap: 16 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ display: "flex", alignItems: "center", gap: 6 }}>
            <span style={{ fontSize: 16, fontWeight: 700 }}>{sector.name}</span>
            <Tag size="sm">{`${members.length} 个品种`}</Tag>
            <Tag size="sm">{`${sector.winners} 个 20 日为正`}</Tag>
          </div>
          <div style={{ marginTop: 4, fontSize: 11, color: colors.text5, lineHeight: 1.7 }}>
            板块内归一化叠加：每个品种各自除以区间首值 ×100，谁强谁弱直接看线距。
            <br />
            表头是<b style={{ color: colors.text2 }}>成员中位数</b>（
            {marketFormatPct(sector.chg20Avg)}
            {
              ' 是等权均值）—— 单品种暴涨会把均值拉飞，中位数才代表"板块里大多数在发生什么"。白线是等权均值曲线。'
            }
          </div>
        </div>
        <div style={{ textAlign: "right", fontFamily: fonts.mono, fontSize: 11 }}>
          <div style={{ fontSize: 22, fontWeight: 700, color: marketChangeColor(sector.chg20) }}>
            {marketFormatPct(sector.chg20)}
          </div>
          <div
            style={{ color: marketChangeColor(sector.oiChg5) }}
          >{`持仓 5 日 ${marketFormatPct(sector.oiChg5)}`}</div>
          <div
            style={{ color: colors.text4 }}
          >{`${sector.winners} / ${members.length} 个品种为正`}</div>
        </div>
      </div>

      <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
        <ViewButtons items={views} value={view} onChange={onView} />
        <span style={{ flex: 1 }} />
        <span style={{ fontSize: 11, color: colors.text5 }}>
          {view === "overlay"
            ? first && last
              ? `最强 ${first.name} ${marketFormatPct(first.chg20)} · 最弱 ${last.name} ${marketFormatPct(last.chg20)}`
              : ""
            : "按 20 日动量排序；右列是持仓量变化 = 资金在进还是撤"}
        </span>
      </div>

      {view === "overlay" ? (
        <div style={chartPanel}>
          {/* A row above the plot, not over it, so it never hides the start of the curves. */}
          <div
            data-testid="market.sectorLegend"
            style={{
              display: "flex",
              flexWrap: "wrap",
              gap: "2px 12px",
              padding: "2px 6px 4px",
              fontSize: 10.5,
              color: colors.text4,
            }}
          >
            {legendMembers(members).map(({ member, index }) => (
              <span
                key={memberKeys[index]}
                style={{ display: "flex", alignItems: "center", gap: 5 }}
              >
                <span
                  style={{
                    width: 12,
                    height: 2,
                    background: memberLineColor(index, members.length),
                  }}
                />
                {member.name} <span className="mono">{marketFormatPct(member.chg20)}</span>
              </span>
            ))}
            <span style={{ display: "flex", alignItems: "center", gap: 5 }}>
              <span style={{ width: 12, height: 3, background: "#E9ECF3" }} />
              板块均值
            </span>
          </div>
          <SectorOverlayChart sector={sector} />
        </div>
      ) : (
        <SectorRankList sectors={sectors} current={sector} />
      )}

      <FooterCells
        cells={[
          {
            label: "板块 20 日 · 中位",
            value: marketFormatPct(sector.chg20),
            valueColor: marketChangeColor(sector.chg20),
            line: `均值 ${marketFormatPct(sector.chg20Avg)} · 差得越多越分化`,
          },
          {
            label: "持仓 5 日",
            value: marketFormatPct(sector.oiChg5),
            valueColor: marketChangeColor(sector.oiChg5),
            line: "成员持仓量加总",
          },
          {
            label: "持仓 20 日",
            value: marketFormatPct(sector.oiChg20),
            valueColor: marketChangeColor(sector.oiChg20),
            line: "存量资金",
          },
          { label: "日均成交额", value: turnover, line: `${turnover} 亿元 · 近 20 日` },
        ]}
      />
    </div>
  );
}
