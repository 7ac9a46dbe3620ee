import { useMemo, useState } from "react";

import { formatDuration } from "../../foundation/format";
import { listKeys } from "../../foundation/listKeys";
import {
  chainPhaseLabel,
  chainPhases,
  cooldownLeft,
  type ChainPhase,
  type RuleChain,
} from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { Card } from "../../foundation/ui/Card";
import { isCooling, orderChains, shortSymbolName, triggerSymbols } from "./ruleChains";
import { StageBar } from "./StageBar";

export interface RuleChainsPanelProps {
  chains: readonly RuleChain[];
  onFocus: (symbol: string) => void;
}

const phaseOf = (phase: string) => chainPhases[phase as ChainPhase] ?? chainPhases.idle;
const maxTriggerButtons = 8;

export function RuleChainsPanel({ chains, onFocus }: RuleChainsPanelProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const symbols = useMemo(() => new Set(chains.map((c) => c.symbol)).size, [chains]);
  const triggers = useMemo(() => triggerSymbols(chains), [chains]);
  const cooling = useMemo(() => chains.filter(isCooling).length, [chains]);
  const rows = useMemo(() => (open ? orderChains(chains, query) : []), [chains, open, query]);
  // A chain the engine lists twice is keyed apart, so that filtering leaves no row behind.
  const rowKeys = listKeys(rows.map((c) => `${c.symbol}|${c.rule_id}`));

  return (
    <Card>
      <div
        style={{ display: "flex", alignItems: "center", gap: 10, flexWrap: "wrap", fontSize: 12 }}
      >
        <span style={{ fontWeight: 600, fontSize: 14, color: colors.text1 }}>规则链路</span>
        <span className="tnum" style={{ color: colors.text4 }}>
          {chains.length} 条 · {symbols} 个标的
        </span>
        {triggers.length > 0 ? (
          <>
            <span
              style={{ color: colors.primary }}
              title="趋势 → 回调 → 扳机 三段条件都已满足，随时可能出信号"
            >
              扳机 {triggers.length}
            </span>
            {triggers.slice(0, maxTriggerButtons).map((s) => (
              <button
                key={s}
                type="button"
                title={`把主图切到 ${s}`}
                onClick={() => onFocus(s)}
                className="mono"
                style={{
                  height: 20,
                  padding: "0 6px",
                  borderRadius: 6,
                  fontSize: 11,
                  color: colors.primarySoft,
                  border: `1px solid ${colors.primary}55`,
                  background: `${colors.primary}14`,
                }}
              >
                {shortSymbolName(s)}
              </button>
            ))}
            {triggers.length > maxTriggerButtons && (
              <span style={{ color: colors.text4 }}>+{triggers.length - maxTriggerButtons}</span>
            )}
          </>
        ) : (
          <span style={{ color: colors.text5 }}>暂无标的到扳机段</span>
        )}
        {cooling > 0 && <span style={{ color: colors.warn }}>冷却 {cooling}</span>}
        <span style={{ flex: 1 }} />
        <button
          type="button"
          onClick={() => setOpen((o) => !o)}
          style={{
            fontSize: 11,
            color: colors.text3,
            padding: "2px 8px",
            borderRadius: 6,
            background: colors.block,
          }}
        >
          {open ? "收起" : "全部"}
        </button>
      </div>
      {open && (
        <div style={{ marginTop: 10, display: "flex", flexDirection: "column", gap: 8 }}>
          <input
            className="input"
            placeholder="搜标的或规则，例如 MA701 / breakout"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            style={{ width: 240, height: 28 }}
          />
          <div
            style={{ maxHeight: 240, overflowY: "auto", display: "flex", flexDirection: "column" }}
          >
            {rows.map((c, i) => {
              const phase = phaseOf(c.phase);
              const left = cooldownLeft(c);
              return (
                <div
                  key={rowKeys[i]}
                  style={{
                    display: "flex",
                    alignItems: "center",
                    gap: 10,
                    padding: "5px 2px",
                    fontSize: 12,
                  }}
                >
                  <span style={{ width: 6, height: 6, borderRadius: 3, background: phase.color }} />
                  <button
                    type="button"
                    className="mono"
                    onClick={() => onFocus(c.symbol)}
                    style={{ color: colors.text1, fontWeight: 600 }}
                  >
                    {shortSymbolName(c.symbol)}
                  </button>
                  <span className="mono" style={{ color: colors.text3 }}>
                    {c.rule_id}
                  </span>
                  <StageBar
                    stage={c.stage ?? 0}
                    total={c.chain_len > 0 ? c.chain_len : 3}
                    state={c.phase}
                  />
                  <span style={{ flex: 1 }} />
                  {c.ttl_left > 0 && (
                    <span className="tnum" style={{ color: colors.text4 }}>
                      TTL {c.ttl_left}
                    </span>
                  )}
                  {left > 0 && (
                    <span style={{ color: colors.warn }}>冷却 {formatDuration(left)}</span>
                  )}
                  <span style={{ color: phase.color }}>{chainPhaseLabel(c.phase)}</span>
                </div>
              );
            })}
          </div>
        </div>
      )}
    </Card>
  );
}
