import { fonts } from "../../foundation/theme";
import { heatBackground, marketChangeColor, marketFormatPct } from "../market/marketFormat";

/** A percentage on a small block tinted by its size against the column's scale. */
export function HeatCell({ value, scale }: { value: number; scale: number }) {
  return (
    <span
      style={{
        display: "inline-block",
        minWidth: 64,
        padding: "2px 6px",
        borderRadius: 5,
        textAlign: "right",
        fontFamily: fonts.mono,
        fontSize: 11.5,
        background: heatBackground(value, scale),
        color: marketChangeColor(value),
      }}
    >
      {marketFormatPct(value)}
    </span>
  );
}
