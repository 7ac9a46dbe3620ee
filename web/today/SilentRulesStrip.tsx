import { formatAgo } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import type { EngineStatus } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Tag } from "../foundation/ui/Tag";

export function SilentRulesStrip({ beat }: { beat: EngineStatus | null }) {
  const rules = beat?.silent_rules ?? [];
  if (!rules.length) return null;
  const keys = listKeys(rules.map((r) => `${r.rule_id}|${r.symbol}`));
  return (
    <div
      data-testid="today.silent"
      style={{
        padding: "8px 12px",
        borderRadius: radii.card,
        background: "rgba(245,165,36,0.07)",
        border: "1px solid rgba(245,165,36,0.18)",
        display: "flex",
        flexDirection: "column",
        gap: 6,
        fontSize: 12,
      }}
    >
      {rules.map((rule, i) => (
        <div key={keys[i]} style={{ display: "flex", alignItems: "center", gap: 8 }}>
          <Tag tone="warn" size="sm">
            静默
          </Tag>
          <span style={{ color: colors.text1 }}>
            {rule.rule_id} · {rule.symbol}
          </span>
          <span style={{ color: colors.text4 }}>上次触发 {formatAgo(rule.last_fired_at)}</span>
          <span style={{ flex: 1 }} />
          <span style={{ color: colors.text3 }}>{rule.note}</span>
        </div>
      ))}
    </div>
  );
}
