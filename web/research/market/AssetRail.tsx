import { listKeys } from "../../foundation/listKeys";
import type { MacroAsset } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { cutError, shownGroups, type AssetClassGroup } from "./marketFrame";
import {
  marketChangeColor,
  marketFormatNumber,
  marketFormatPct,
  priceDigits,
} from "./marketFormat";
import { ellipsis, RailGroupTitle, RailRow, RailUnavailableRow } from "./marketUi";
import { Sparkline } from "./Sparkline";

export function AssetRail({
  groups,
  current,
  onSelect,
}: {
  groups: readonly AssetClassGroup[];
  current: MacroAsset | null;
  onSelect: (key: string) => void;
}) {
  const shown = shownGroups(groups);
  const keys = shown.map((g) => ({
    assets: listKeys(g.assets.map((a) => a.key)),
    missing: listKeys(g.missing.map((m) => m.key)),
  }));
  return (
    <>
      {shown.map((g, n) => (
        <div key={g.name}>
          <RailGroupTitle
            title={g.name}
            hint={`${g.assets.length}/${g.assets.length + g.missing.length}`}
          />
          {g.assets.map((a, i) => (
            <RailRow
              key={keys[n]!.assets[i]}
              testId="market.assetRow"
              current={a.key === current?.key}
              onClick={() => onSelect(a.key)}
            >
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ ...ellipsis, fontSize: 12.5, color: colors.text1 }}>{a.name}</div>
                <div style={{ ...ellipsis, fontSize: 10, color: colors.text5 }}>{a.src}</div>
              </div>
              <div style={{ textAlign: "right", fontFamily: fonts.mono, lineHeight: 1.35 }}>
                <div style={{ fontSize: 12, color: colors.text2 }}>
                  {marketFormatNumber(a.last, priceDigits(a.last))}
                </div>
                <div style={{ fontSize: 10.5, color: marketChangeColor(a.chg1) }}>
                  {marketFormatPct(a.chg1)}
                </div>
              </div>
              <Sparkline values={a.spark ?? []} up={(a.chg1 ?? 0) >= 0} />
            </RailRow>
          ))}
          {g.missing.map((m, i) => (
            <RailUnavailableRow
              key={keys[n]!.missing[i]}
              name={m.name}
              why={m.error}
              detail={cutError(m.error ?? "")}
              tag="待接"
              testId="market.missingRow"
            />
          ))}
        </div>
      ))}
    </>
  );
}
