import type { ScreenRow } from "../foundation/records";
import { colors } from "../foundation/theme";
import { DeepDiveButton, ScreenerTable, tdStyle } from "./ScreenerTable";
import { nearExpiryColor, nearExpiryDays, screenNumber, screenText } from "./screeners";

const head = [
  { label: "品种", align: "left" },
  { label: "板块", align: "left" },
  { label: "剩余", align: "right" },
  { label: "最近到期", align: "left" },
  { label: "该月合约", align: "right" },
  { label: "", align: "right" },
] as const;

export function NearExpiryTable({
  rows,
  onDeepDive,
}: {
  rows: readonly ScreenRow[];
  onDeepDive: (row: ScreenRow) => void;
}) {
  return (
    <ScreenerTable head={head} minWidth={720} maxHeight={430}>
      {rows.map((row, i) => {
        const days = nearExpiryDays(row);
        const estimated = row.estimated === true;
        const expiry = screenText(row.expiry);
        const sector = screenText(row.sector);
        const contracts = screenNumber(row.contracts) ?? screenNumber(row.total_contracts);
        return (
          <tr key={`${row.symbol}|${i}`} data-testid="screener.row">
            <td style={tdStyle()}>
              <span style={{ color: colors.text1, fontWeight: 600 }}>
                {screenText(row.name) || screenText(row.product_name) || row.symbol}
              </span>{" "}
              <span style={{ fontSize: "0.85em", color: colors.text5 }}>{row.symbol}</span>
            </td>
            <td style={{ ...tdStyle(), color: sector ? colors.text2 : colors.text4 }}>
              {sector || "—"}
            </td>
            <td
              data-testid="screener.days"
              style={{ ...tdStyle("right"), color: nearExpiryColor(days), fontWeight: 600 }}
            >
              {estimated ? "约 " : ""}
              {days} 天
            </td>
            <td style={{ ...tdStyle(), color: colors.text3 }}>
              {estimated && expiry ? `约 ${expiry}` : expiry || screenText(row.trading_day)}
            </td>
            <td style={{ ...tdStyle("right"), color: colors.text3 }}>{contracts ?? "—"}</td>
            <td style={tdStyle("right")}>
              <DeepDiveButton row={row} onDeepDive={onDeepDive} />
            </td>
          </tr>
        );
      })}
    </ScreenerTable>
  );
}
