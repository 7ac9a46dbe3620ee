import type { ReactNode } from "react";

import { colors } from "../foundation/theme";

/** A card's title and its explaining text. */
export function CardHead({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div style={{ marginBottom: 8 }}>
      <div style={{ fontSize: 13, fontWeight: 700, color: colors.text1 }}>{title}</div>
      {children && (
        <div style={{ marginTop: 6, fontSize: 12, lineHeight: 1.7, color: colors.text3 }}>
          {children}
        </div>
      )}
    </div>
  );
}
