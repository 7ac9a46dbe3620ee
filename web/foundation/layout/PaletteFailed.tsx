import { useEffect } from "react";

import { pushEscapeHandler } from "../escape";
import { palette } from "../palette";
import { colors, radii } from "../theme";
import { PaletteFrame } from "./PaletteFrame";

/** Stands in for a palette that could not draw: says so, and closes like the palette does. */
export function PaletteFailed() {
  useEffect(
    () =>
      pushEscapeHandler(() => {
        palette.close();
        return true;
      }),
    [],
  );
  return (
    <PaletteFrame
      testId="palette.failed"
      role="alertdialog"
      box={{ width: 420, padding: 20, gap: 12, alignItems: "flex-start" }}
    >
      <div style={{ fontSize: 13, color: colors.text1 }}>全局搜索这次没能打开</div>
      <div style={{ fontSize: 12, color: colors.text3 }}>关掉后再按一次可以重试。</div>
      <button
        type="button"
        onClick={() => palette.close()}
        style={{
          height: 30,
          padding: "0 14px",
          borderRadius: radii.btn,
          background: colors.block,
          border: `1px solid ${colors.line}`,
          color: colors.text2,
          fontSize: 12.5,
        }}
      >
        关闭
      </button>
    </PaletteFrame>
  );
}
