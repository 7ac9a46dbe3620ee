import { listKeys } from "../../foundation/listKeys";
import { fonts } from "../../foundation/theme";
import { marketChangeColor, marketFormatPct, scaleOf } from "../market/marketFormat";
import { RankRow } from "../market/RankBar";
import { rankByChange, type MomentumSector } from "./momentum";

export function SectorRankList({
  sectors,
  current,
}: {
  sectors: readonly MomentumSector[];
  current: MomentumSector | null;
}) {
  const ranked = rankByChange(sectors);
  const keys = listKeys(ranked.map((s) => s.id));
  const scale = scaleOf(sectors.map((s) => s.chg20));
  return (
    <div data-testid="market.sectorRank" style={{ display: "grid", gap: 4 }}>
      {ranked.map((s, i) => {
        return (
          <RankRow
            key={keys[i]}
            name={s.name}
            current={s === current}
            value={s.chg20 ?? 0}
            scale={scale}
            lastWidth={92}
          >
            <span
              style={{
                textAlign: "right",
                fontFamily: fonts.mono,
                color: marketChangeColor(s.chg20),
              }}
            >
              {marketFormatPct(s.chg20)}
            </span>
            <span
              style={{
                textAlign: "right",
                fontFamily: fonts.mono,
                color: marketChangeColor(s.oiChg5),
              }}
            >
              {marketFormatPct(s.oiChg5)}
            </span>
          </RankRow>
        );
      })}
    </div>
  );
}
