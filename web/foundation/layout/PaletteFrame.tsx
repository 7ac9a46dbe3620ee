import type { CSSProperties, ReactNode } from "react";

import { palette } from "../palette";
import { colors } from "../theme";

/** The palette's dimmed backdrop and its dialog box: a press on the backdrop closes it. */
export function PaletteFrame(props: {
  testId: string;
  role: "dialog" | "alertdialog";
  loading?: boolean;
  box: CSSProperties;
  children: ReactNode;
}) {
  return (
    <div
      data-testid={props.testId}
      data-loading={props.loading}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) palette.close();
      }}
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 900,
        background: "rgba(8,10,14,0.55)",
        display: "flex",
        justifyContent: "center",
        alignItems: "flex-start",
        paddingTop: "14vh",
      }}
    >
      <div
        role={props.role}
        aria-label="全局搜索"
        style={{
          display: "flex",
          flexDirection: "column",
          background: colors.card,
          border: `1px solid ${colors.line}`,
          borderRadius: 14,
          ...props.box,
        }}
      >
        {props.children}
      </div>
    </div>
  );
}
