import type { ToolRisk } from "./chatTypes";
import { toolRiskLevels } from "./toolCalls";

export function RiskBadge({ risk }: { risk: ToolRisk }) {
  const level = toolRiskLevels[risk];
  return (
    <span
      title={level.hint}
      style={{
        display: "inline-flex",
        alignItems: "center",
        height: 18,
        padding: "0 6px",
        borderRadius: 5,
        fontSize: 10,
        fontWeight: 600,
        whiteSpace: "nowrap",
        flexShrink: 0,
        color: level.color,
        background: level.background,
      }}
    >
      {level.label}
    </span>
  );
}
