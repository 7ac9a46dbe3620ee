import { useState } from "react";

import { signColor } from "../foundation/format";
import type { ScreenRow } from "../foundation/records";
import { colors } from "../foundation/theme";
import { DeepDiveButton } from "./ScreenerTable";

const directionTags: Readonly<
  Record<string, { label: string; background: string; color: string }>
> = {
  long: { label: "偏多", background: "rgba(245,71,92,0.16)", color: colors.up },
  short: { label: "偏空", background: "rgba(34,197,94,0.16)", color: colors.down },
};
const neutralTag = { label: "中性", background: colors.block, color: colors.text3 };

function hitTag(row: ScreenRow) {
  if (row.kind === "monitored") {
    return {
      label: "监测",
      background: colors.block,
      color: colors.text3,
      title: "引擎正在监测，条件尚未成立",
    };
  }
  const look =
    (Object.hasOwn(directionTags, row.direction) && directionTags[row.direction]) || neutralTag;
  return { ...look, title: `规则引擎判定：${look.label}` };
}

export function ScreenHitRow({
  row,
  onDeepDive,
}: {
  row: ScreenRow;
  onDeepDive: (row: ScreenRow) => void;
}) {
  const [hover, setHover] = useState(false);
  const tag = hitTag(row);
  return (
    <div
      data-testid="screener.row"
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        padding: "7px 8px",
        borderRadius: 8,
        fontSize: 12,
        background: hover ? colors.block : "transparent",
      }}
    >
      <span
        title={tag.title}
        style={{
          minWidth: 34,
          textAlign: "center",
          padding: "1px 4px",
          borderRadius: 5,
          fontSize: 10.5,
          background: tag.background,
          color: tag.color,
        }}
      >
        {tag.label}
      </span>
      <span style={{ display: "flex", flexDirection: "column", minWidth: 90 }}>
        <span style={{ color: colors.text1 }}>{row.symbol}</span>
        <span style={{ fontSize: 10.5, color: colors.text5 }}>{row.name}</span>
      </span>
      <span style={{ minWidth: 78, fontWeight: 600, color: signColor(row.metric_pct) }}>
        {row.metric}
      </span>
      <span
        title={row.reason}
        style={{
          flex: 1,
          minWidth: 0,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
          color: colors.text3,
        }}
      >
        {row.reason}
      </span>
      <DeepDiveButton row={row} onDeepDive={onDeepDive} />
      <span style={{ fontSize: 10.5, color: colors.text5 }}>{row.trading_day}</span>
    </div>
  );
}
