import { formatMs } from "../format";
import { colors } from "../theme";

/** The middle text of a tool row: takes the free width and cuts off with an ellipsis. */
export const rowFill = {
  flex: 1,
  minWidth: 0,
  color: colors.text4,
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
} as const;

export function RowDuration({ ms }: { ms: number }) {
  return (
    <span className="mono" style={{ color: colors.text5, fontSize: 10.5 }}>
      {formatMs(ms)}
    </span>
  );
}

/** Points right when folded, down when open. */
export function RowChevron({ open }: { open: boolean }) {
  return (
    <span
      style={{
        color: colors.text4,
        transform: open ? "rotate(90deg)" : "none",
        transition: "transform 0.15s",
      }}
    >
      ›
    </span>
  );
}
