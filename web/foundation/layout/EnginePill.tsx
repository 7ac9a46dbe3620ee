import { colors } from "../theme";

export interface EnginePillProps {
  /**
   * `healthy` of the health report while the engine runs live, else null. Undefined: a live
   * engine that gives no verdict, which the pill does not guess at.
   */
  healthy: boolean | null | undefined;
}

const looks = {
  none: { text: "只读模式", dot: colors.text4, live: false, tip: "独立只读模式：未接入实时引擎" },
  healthy: { text: "双引擎在线", dot: colors.ok, live: true, tip: "数据链路与预警引擎均正常" },
  faulty: {
    text: "有异常",
    dot: colors.warn,
    live: false,
    tip: "引擎自检发现异常：数据链路或预警引擎有问题，详情见今日页的引擎自检",
  },
};

export function EnginePill({ healthy }: EnginePillProps) {
  if (healthy === undefined) return null;
  const look = healthy === null ? looks.none : healthy ? looks.healthy : looks.faulty;
  return (
    <span
      data-testid="topbar.engine"
      title={look.tip}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 6,
        height: 26,
        padding: "0 10px",
        borderRadius: 13,
        background: colors.card,
        border: `1px solid ${colors.line}`,
        fontSize: 11.5,
        color: colors.text2,
        whiteSpace: "nowrap",
        flexShrink: 0,
      }}
    >
      <span
        className={look.live ? "dot-live" : undefined}
        style={{ width: 6, height: 6, borderRadius: "50%", background: look.dot }}
      />
      {look.text}
    </span>
  );
}
