import { colors } from "../theme";

/** The accent bar on the left edge of the selected row of a list; the row must be positioned. */
export function SelectedMark() {
  return (
    <span
      style={{
        position: "absolute",
        left: 0,
        top: 8,
        bottom: 8,
        width: 2.5,
        borderRadius: 2,
        background: colors.primary,
      }}
    />
  );
}
