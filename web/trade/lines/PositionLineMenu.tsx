import { formatNumber } from "../../foundation/format";
import { colors, radii } from "../../foundation/theme";
import type { PositionLine } from "./positionLines";

export interface PositionLineMenuProps {
  line: PositionLine;
  top: number;
  left: number;
  onRatio: (ratio: number) => void;
  onDelete: () => void;
  onClose: () => void;
}

const ratios = [
  { text: "1/3", ratio: 1 / 3, name: "1/3" },
  { text: "1/2", ratio: 1 / 2, name: "1/2" },
  { text: "2/3", ratio: 2 / 3, name: "2/3" },
  { text: "全平", ratio: 1, name: "全部" },
] as const;

const chip = {
  height: 22,
  padding: "0 8px",
  borderRadius: 6,
  fontSize: 11,
  color: colors.text2,
  background: colors.block,
} as const;

export function PositionLineMenu({
  line,
  top,
  left,
  onRatio,
  onDelete,
  onClose,
}: PositionLineMenuProps) {
  const current = line.ratio ?? 1;
  return (
    <div
      data-testid="kline.lineMenu"
      onPointerDown={(e) => e.stopPropagation()}
      onMouseDown={(e) => e.stopPropagation()}
      style={{
        position: "absolute",
        top,
        left,
        maxWidth: "94%",
        zIndex: 4,
        display: "flex",
        alignItems: "center",
        gap: 6,
        padding: "6px 8px",
        borderRadius: radii.chip,
        background: colors.card,
        border: `1px solid ${colors.lineStrong}`,
        boxShadow: "0 6px 18px rgba(0,0,0,0.45)",
        fontSize: 12,
        whiteSpace: "nowrap",
      }}
    >
      <span className="tnum" style={{ color: colors.text1, marginRight: 4 }}>
        {line.kind === "stop" ? "止损" : "止盈"} {formatNumber(line.price, 0)}
      </span>
      {line.kind === "target" &&
        ratios.map((r) => {
          const on = Math.abs(r.ratio - current) < 0.005;
          return (
            <button
              key={r.text}
              type="button"
              title={`这条线触发时平掉 ${r.name} 仓位`}
              onClick={() => {
                onClose();
                onRatio(r.ratio);
              }}
              style={on ? { ...chip, color: "#fff", fontWeight: 700, background: colors.ok } : chip}
            >
              {r.text}
            </button>
          );
        })}
      <span style={{ width: 1, height: 16, background: colors.lineStrong, margin: "0 2px" }} />
      <button
        type="button"
        title="删掉这条线（不影响其它线）"
        onClick={() => {
          onClose();
          onDelete();
        }}
        style={{ ...chip, color: colors.up, fontWeight: 700 }}
      >
        删线
      </button>
      <button
        type="button"
        title="收起"
        onClick={onClose}
        style={{ ...chip, background: "transparent" }}
      >
        ×
      </button>
    </div>
  );
}
