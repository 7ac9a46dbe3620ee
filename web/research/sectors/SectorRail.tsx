import { listKeys } from "../../foundation/listKeys";
import { colors, fonts } from "../../foundation/theme";
import { emptyBoardNote, type BoardRead } from "../market/marketFrame";
import { marketChangeColor, marketFormatPct } from "../market/marketFormat";
import { EmptyNote, ellipsis, RailGroupTitle, RailRow } from "../market/marketUi";
import { Sparkline } from "../market/Sparkline";
import type { MomentumSector } from "./momentum";

export function SectorRail({
  sectors,
  current,
  error,
  read,
  onSelect,
}: {
  sectors: readonly MomentumSector[];
  current: MomentumSector | null;
  error: string | undefined;
  /** Until the board is answered, nothing is known of the sectors. */
  read: BoardRead;
  /** Takes the row's key: two sectors may share an id. */
  onSelect: (key: string) => void;
}) {
  const keys = listKeys(sectors.map((s) => s.id));
  const note =
    sectors.length === 0
      ? emptyBoardNote(read, error, {
          failed: "取不到板块数据",
          empty: "还没有板块数据（本机库为空）",
        })
      : null;
  return (
    <>
      <RailGroupTitle title="商品板块" hint="20 日动量 · 可叠加" />
      {note !== null && <EmptyNote text={note} />}
      {sectors.map((s, i) => (
        <RailRow
          key={keys[i]}
          testId="market.sectorRow"
          current={s === current}
          onClick={() => onSelect(keys[i]!)}
        >
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ ...ellipsis, fontSize: 12.5, color: colors.text1 }}>{s.name}</div>
            <div style={{ ...ellipsis, fontSize: 10, color: colors.text5 }}>
              {`${s.members.length} 个品种 · 持仓 `}
              <span style={{ fontFamily: fonts.mono }}>{marketFormatPct(s.oiChg5)}</span>
            </div>
          </div>
          <div style={{ textAlign: "right", fontFamily: fonts.mono, lineHeight: 1.35 }}>
            <div style={{ fontSize: 12, color: marketChangeColor(s.chg20) }}>
              {marketFormatPct(s.chg20)}
            </div>
            <div style={{ fontSize: 10, color: colors.text5 }}>20 日</div>
          </div>
          <Sparkline values={s.agg.slice(-60)} up={(s.chg20 ?? 0) >= 0} />
        </RailRow>
      ))}
    </>
  );
}
