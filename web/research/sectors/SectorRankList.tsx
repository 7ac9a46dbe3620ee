import { colors, fonts } from "../../foundation/theme";
import { marketChangeColor, marketFormatPct, scaleOf } from "../market/marketFormat";
import { RankBar } from "../market/RankBar";
import { rankByChange, type MomentumSector } from "./momentum";

export function SectorRankList({
  sectors,
  current,
}: {
  sectors: readonly MomentumSector[];
  current: MomentumSector | null;
}) {
  const ranked = rankByChange(sectors);
  const scale = scaleOf(sectors.map((s) => s.chg20));
  return (
    <div data-testid="market.sectorRank" style={{ display: "grid", gap: 4 }}>
      {ranked.map((s) => {
        const isCurrent = s.id === current?.id;
        return (
          <div
            key={s.id}
            style={{
              display: "grid",
              gridTemplateColumns: "110px 1fr 86px 92px",
              alignItems: "center",
              gap: 10,
              height: 28,
              fontSize: 12,
            }}
          >
            <span
              style={{
                color: isCurrent ? colors.primarySoft : colors.text2,
                fontWeight: isCurrent ? 600 : 400,
              }}
            >
              {s.name}
            </span>
            <RankBar value={s.chg20 ?? 0} scale={scale} />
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
          </div>
        );
      })}
    </div>
  );
}
