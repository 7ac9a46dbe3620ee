import { formatClock, formatMs } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import type { NewsSource } from "../foundation/records";
import { colors, radii, toneColor } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { StatusDot } from "../foundation/ui/StatusDot";
import { Tag } from "../foundation/ui/Tag";
import { classifySourceHealth, sourceBandFigures, sourceBandVerdict } from "./sourceHealth";

export function SourceChip({ source }: { source: NewsSource }) {
  const dot = !source.ok ? colors.up : source.stale ? colors.warn : colors.ok;
  const fetched = source.fetched ?? "—";
  const tip =
    source.error || `${source.label} · 本轮抓取 ${fetched} 条，新增 ${source.fresh ?? "—"} 条`;
  return (
    <span
      data-testid="news.sourceChip"
      title={tip}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 5,
        height: 22,
        padding: "0 8px",
        borderRadius: radii.chip,
        background: colors.block,
        fontSize: 11.5,
      }}
    >
      <span style={{ color: dot }}>●</span>
      <span style={{ color: source.ok ? colors.text2 : colors.text4 }}>{source.label}</span>
      <span style={{ color: source.ok && source.fetched === 0 ? colors.warn : colors.text4 }}>
        {fetched}
      </span>
    </span>
  );
}

const detailLine = {
  display: "flex",
  alignItems: "center",
  gap: 8,
  minHeight: 22,
  fontSize: 11.5,
} as const;

const cut = {
  flex: 1,
  minWidth: 0,
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
  color: colors.text4,
} as const;

export function SourceHealthBand({
  sources,
  generatedAt,
}: {
  sources: readonly NewsSource[] | null | undefined;
  generatedAt?: number;
}) {
  if (!sources) {
    return (
      <div
        data-testid="news.band"
        style={{
          padding: "10px 12px",
          borderRadius: radii.cardLg,
          background: "rgba(245,165,36,0.07)",
          border: "1px solid rgba(245,165,36,0.2)",
          color: colors.warn,
          fontSize: 12,
        }}
      >
        这一版后端没有返回源健康 —— 本轮抓取是否完整无从判断。 重启后端（scripts/serve.py 或
        watch.py --web）后这里会给出逐源状态。
      </div>
    );
  }
  if (!sources.length) return null;

  const classes = classifySourceHealth(sources);
  const verdict = sourceBandVerdict(classes);
  const { fetched, fresh, durations } = sourceBandFigures(sources);
  const stale = [...classes.never, ...classes.carry];
  const chipKeys = listKeys(sources.map((s) => s.source));
  // The failed and the stale lines share a parent, so they are keyed as one list.
  const detailKeys = listKeys([...classes.down, ...stale].map((s) => s.source));

  return (
    <Card
      pad={12}
      style={
        verdict.tint
          ? { background: verdict.tint.background, borderColor: verdict.tint.border }
          : undefined
      }
    >
      <div data-testid="news.band">
        <div
          style={{
            display: "flex",
            flexWrap: "wrap",
            alignItems: "center",
            columnGap: 8,
            rowGap: 2,
            fontSize: 12,
            whiteSpace: "nowrap",
          }}
        >
          <StatusDot tone={verdict.tone} live={verdict.tone === "ok"} />
          <span style={{ fontWeight: 600, color: colors.text1 }}>资讯源</span>
          <span data-testid="news.band.summary" style={{ color: colors.text3 }}>
            {classes.fine}/{sources.length} 正常 · 本轮抓取 {fetched ?? "—"} 条 ·{" "}
            {fresh === 0 ? "无新增" : `新增 ${fresh ?? "—"}`}
          </span>
          <span style={{ flex: 1 }} />
          <span data-testid="news.band.verdict" style={{ color: toneColor(verdict.tone) }}>
            {verdict.text}
          </span>
          {durations && (
            <span data-testid="news.band.durations" style={{ color: colors.text5 }}>
              耗时 {formatMs(durations[0])}–{formatMs(durations[1])}
            </span>
          )}
          {generatedAt !== undefined && generatedAt !== null && (
            <span style={{ color: colors.text5 }}>报告生成于 {formatClock(generatedAt)}</span>
          )}
        </div>
        <div style={{ display: "flex", flexWrap: "wrap", gap: 6, marginTop: 8 }}>
          {sources.map((s, i) => (
            <SourceChip key={chipKeys[i]} source={s} />
          ))}
        </div>
        {(classes.down.length > 0 || stale.length > 0) && (
          <div style={{ marginTop: 8, paddingTop: 8, borderTop: `1px solid ${colors.line}` }}>
            {classes.down.map((s, i) => (
              <div key={detailKeys[i]} data-testid="news.band.detail" style={detailLine}>
                <Tag tone="up" size="sm">
                  失败
                </Tag>
                <span style={{ color: colors.text2, flexShrink: 0, whiteSpace: "nowrap" }}>
                  {s.label}
                </span>
                {s.fail_streak > 0 && (
                  <span style={{ color: colors.up, flexShrink: 0, whiteSpace: "nowrap" }}>
                    连续 {s.fail_streak} 轮
                  </span>
                )}
                <span title={s.error ?? undefined} style={cut}>
                  {s.error || "未给原因"}
                </span>
              </div>
            ))}
            {stale.map((s, i) => (
              <div
                key={detailKeys[classes.down.length + i]}
                data-testid="news.band.detail"
                style={detailLine}
              >
                <Tag tone="warn" size="sm">
                  未回源
                </Tag>
                <span style={{ color: colors.text2, flexShrink: 0, whiteSpace: "nowrap" }}>
                  {s.label}
                </span>
                <span style={cut}>
                  {s.ok
                    ? "源是通的，但这些数字来自上次运行 —— 本进程还没抓过它"
                    : s.error || "本进程还没抓过它，且没有上次成功记录"}
                </span>
              </div>
            ))}
          </div>
        )}
      </div>
    </Card>
  );
}
