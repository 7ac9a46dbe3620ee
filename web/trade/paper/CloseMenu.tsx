import { useRef, useState } from "react";

import { useCloseOnPressOutside } from "../../foundation/pressOutside";
import type { Position } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import type { ActionOutcome } from "./positionActions";
import { lotsForFraction } from "./paperMath";

export interface CloseMenuProps {
  p: Position;
  busy: boolean;
  onClose: (symbol: string, ratio: number) => Promise<ActionOutcome>;
}

const entries = [
  { label: "平 1/3", ratio: 1 / 3 },
  { label: "平 1/2", ratio: 0.5 },
  { label: "全平", ratio: 1 },
] as const;

export function CloseMenu({ p, busy, onClose }: CloseMenuProps) {
  const [open, setOpen] = useState(false);
  const [running, setRunning] = useState<number | null>(null);
  const [error, setError] = useState("");
  const box = useRef<HTMLDivElement>(null);
  const held = Math.abs(p.qty ?? 0);

  useCloseOnPressOutside(open, setOpen, box);

  const choose = async (ratio: number) => {
    setRunning(ratio);
    setError("");
    const outcome = await onClose(p.symbol, ratio);
    setRunning(null);
    if (outcome.ok) setOpen(false);
    else setError(outcome.error || "平仓失败");
  };

  return (
    <div ref={box} style={{ position: "relative" }} data-testid="paper.closeMenu">
      <button
        type="button"
        className="zq-btn-sm"
        title="按最新报价平仓，可只平一部分"
        disabled={busy || running !== null}
        onClick={() => {
          setOpen((v) => !v);
          setError("");
        }}
        style={{
          height: 26,
          padding: "0 10px",
          borderRadius: 7,
          border: `1px solid rgba(245,71,92,0.4)`,
          color: colors.up,
          fontSize: 12,
          opacity: busy || running !== null ? 0.45 : 1,
        }}
      >
        平仓 ▾
      </button>
      {open && (
        <div
          role="menu"
          style={{
            position: "absolute",
            right: 0,
            top: "calc(100% + 4px)",
            minWidth: 132,
            zIndex: 20,
            padding: 4,
            borderRadius: 9,
            border: `1px solid ${colors.lineStrong}`,
            background: colors.hover,
            boxShadow: "0 12px 32px rgba(0,0,0,0.45)",
          }}
        >
          {entries.map((e) => (
            <button
              key={e.label}
              type="button"
              role="menuitem"
              disabled={running !== null}
              onClick={() => void choose(e.ratio)}
              style={{
                display: "flex",
                justifyContent: "space-between",
                width: "100%",
                padding: "6px 8px",
                fontSize: 12,
                color: e.ratio === 1 ? colors.up : colors.text2,
              }}
            >
              <span>{running === e.ratio ? "…" : e.label}</span>
              <span style={{ color: colors.text5 }}>
                {e.ratio === 1 ? held : lotsForFraction(held, e.ratio)} 手
              </span>
            </button>
          ))}
        </div>
      )}
      {error && (
        <div
          style={{ fontSize: 10, color: colors.up, marginTop: 4 }}
          data-testid="paper.closeError"
        >
          {error}
        </div>
      )}
    </div>
  );
}
