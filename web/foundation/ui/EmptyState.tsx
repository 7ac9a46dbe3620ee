import type { ReactNode } from "react";

import { colors } from "../theme";

export interface EmptyStateProps {
  text: ReactNode;
  hint?: ReactNode;
}

export function EmptyState({ text, hint }: EmptyStateProps) {
  return (
    <div style={{ padding: "28px 0", textAlign: "center", fontSize: 12, color: colors.text5 }}>
      <div>{text}</div>
      {hint != null && (
        <div style={{ marginTop: 4, fontSize: 11, color: colors.text4 }}>{hint}</div>
      )}
    </div>
  );
}
