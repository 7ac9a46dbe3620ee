import { formatDuration } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import {
  chainPhases,
  cooldownLeft,
  type ChainPhase,
  type HealthReport,
  type RuleChain,
} from "../foundation/records";
import { colors, fonts } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { StatusDot } from "../foundation/ui/StatusDot";
import { Tag } from "../foundation/ui/Tag";
import { formatLagAgo, linkHealthRows } from "./healthReport";

const phaseLook = (phase: string) =>
  Object.hasOwn(chainPhases, phase) ? chainPhases[phase as ChainPhase] : chainPhases.idle;

export function LinkHealthPanel({
  health,
  chains,
}: {
  health: HealthReport;
  chains: readonly RuleChain[];
}) {
  if (!health.live) {
    return (
      <Card pad={14}>
        <div style={{ display: "flex", alignItems: "center", gap: 8, fontWeight: 600 }}>
          链路健康{" "}
          <Tag tone="warn" size="sm">
            未接入
          </Tag>
        </div>
        <div style={{ marginTop: 8, fontSize: 12, color: colors.text4 }}>
          当前为独立只读模式，链路状态取不到。用{" "}
          <span style={{ fontFamily: fonts.mono }}>watch.py --web</span> 启动可获得实时链路。
        </div>
      </Card>
    );
  }
  const rows = linkHealthRows(health);
  const okRows = rows.filter((r) => r.ok).length;
  const rowKeys = listKeys(rows.map((r) => r.name));
  const chainKeys = listKeys(chains.map((c) => `${c.rule_id}|${c.symbol}`));
  return (
    <Card pad={14}>
      <div data-testid="today.links" style={{ fontSize: 12 }}>
        <div style={{ display: "flex", justifyContent: "space-between", marginBottom: 8 }}>
          <span style={{ fontSize: 13, fontWeight: 600 }}>链路健康</span>
          <span style={{ color: colors.text4 }}>
            {okRows}/{rows.length} 项
          </span>
        </div>
        {rows.map((row, i) => (
          <div
            key={rowKeys[i]}
            data-testid="today.links.row"
            style={{ display: "flex", alignItems: "center", gap: 8, height: 24 }}
          >
            <StatusDot tone={row.ok ? "ok" : "up"} live={row.ok} />
            <span
              style={{
                flex: 1,
                minWidth: 0,
                overflow: "hidden",
                textOverflow: "ellipsis",
                whiteSpace: "nowrap",
                color: colors.text2,
              }}
            >
              {row.name}
            </span>
            {!row.ok ? (
              <span style={{ color: colors.up }}>断开</span>
            ) : (
              <span style={{ color: colors.text4 }}>
                {row.lag === undefined ? "正常" : formatLagAgo(row.lag)}
              </span>
            )}
          </div>
        ))}
        <div style={{ height: 1, background: colors.line, margin: "8px 0" }} />
        <div style={{ color: colors.text5, fontSize: 11, marginBottom: 6 }}>
          规则链路（当下状态）
        </div>
        {chains.length === 0 ? (
          <div style={{ color: colors.text5 }}>无链路状态</div>
        ) : (
          chains.map((chain, i) => {
            const look = phaseLook(chain.phase);
            const left = cooldownLeft(chain);
            return (
              <div
                key={chainKeys[i]}
                style={{ display: "flex", alignItems: "center", gap: 8, height: 22 }}
              >
                <span
                  style={{ width: 5, height: 5, borderRadius: "50%", background: look.color }}
                />
                <span style={{ color: look.color, minWidth: 42 }}>{look.label}</span>
                <span style={{ color: colors.text2, flex: 1, minWidth: 0 }}>{chain.symbol}</span>
                {left > 0 && <span style={{ color: colors.text4 }}>{formatDuration(left)}</span>}
              </div>
            );
          })
        )}
      </div>
    </Card>
  );
}
