import { colors } from "../../foundation/theme";
import { stageName } from "./ruleChains";

export interface StageBarProps {
  stage: number;
  total: number;
  state: string;
}

export function StageBar({ stage, total, state }: StageBarProps) {
  const fired = state === "fired";
  return (
    <span style={{ display: "inline-flex", gap: 4 }}>
      {Array.from({ length: total }, (_, k) => {
        const done = k < stage;
        return (
          <span
            key={k}
            title={`${stageName(k)} · ${done ? "已满足" : "未满足"}`}
            style={{
              width: 22,
              height: 4,
              borderRadius: 2,
              background: done ? (fired ? colors.primary : colors.ok) : colors.block,
              outline: k === stage - 1 && !fired ? `1px solid ${colors.primary}55` : undefined,
            }}
          />
        );
      })}
    </span>
  );
}
