import { useState } from "react";

import { formatNumber } from "../../foundation/format";
import { sentStop, unreadTargets, type PendingLine, type Position } from "../../foundation/records";
import { colors } from "../../foundation/theme";
import { Button } from "../../foundation/ui/Button";
import type { ActionOutcome } from "../paper/positionActions";
import { contractCode } from "../paper/paperMath";
import {
  badPriceText,
  draftChanged,
  draftOf,
  guardText,
  isBadPrice,
  lineBasePrice,
  parsePrice,
  pctFrom,
  ratioChoices,
  ratioSelected,
  requestOf,
  signedPct,
  type LineGuard,
  type LinesDraft,
  type LinesRequest,
} from "./linesEditorMath";

export interface LinesEditorProps {
  p: Position;
  guard: Partial<LineGuard> | undefined;
  wait: PendingLine | undefined;
  busy: boolean;
  onSetLines: (symbol: string, lines: Record<string, unknown>) => Promise<ActionOutcome>;
}

interface LinePriceInputProps {
  tone: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
  base: number | null;
}

function LinePriceInput({ tone, label, value, onChange, base }: LinePriceInputProps) {
  const price = parsePrice(value);
  const pct = price === null ? null : pctFrom(price, base);
  const bad = isBadPrice(value);
  return (
    <label style={{ display: "inline-flex", alignItems: "center", gap: 6 }}>
      <span style={{ width: 10, height: 2, background: tone, display: "inline-block" }} />
      <span style={{ fontSize: 10.5, color: colors.text4 }}>{label}</span>
      <input
        className="input tnum"
        inputMode="decimal"
        placeholder="未设"
        aria-label={label}
        aria-invalid={bad}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        style={{ width: 88, height: 28, ...(value ? { borderColor: bad ? colors.up : tone } : {}) }}
      />
      {pct !== null && <span style={{ fontSize: 10, color: tone }}>{signedPct(pct)}</span>}
      {bad && (
        <span role="alert" style={{ fontSize: 10.5, color: colors.up }}>
          {badPriceText}
        </span>
      )}
    </label>
  );
}

export function LinesEditor({ p, guard, wait, busy, onSetLines }: LinesEditorProps) {
  // What the user typed or chose; the stop and the targets they have not touched show, and are
  // saved as, the lines the engine holds now (dragged on the chart or taken off when they fired
  // since the editor opened), never as they were when it opened.
  const [edits, setEdits] = useState<Partial<LinesDraft>>({});
  const stored = draftOf(p);
  const draft: LinesDraft = { stop: edits.stop ?? stored.stop, rows: edits.rows ?? stored.rows };
  const setStop = (stop: string) => setEdits((e) => ({ ...e, stop }));
  const editRows = (change: (rows: LinesDraft["rows"]) => LinesDraft["rows"]) =>
    setEdits((e) => ({ ...e, rows: change(e.rows ?? stored.rows) }));
  const [error, setError] = useState("");
  const [done, setDone] = useState("");
  const [saving, setSaving] = useState(false);
  const base = lineBasePrice(p);
  const mark = typeof p.mark_underlying === "number" ? p.mark_underlying : null;

  const request = requestOf(draft);

  const send = async (
    body: { stop: unknown; targets: unknown[] },
    failText: string,
    okText: string,
  ) => {
    setSaving(true);
    setError("");
    setDone("");
    const outcome = await onSetLines(p.symbol, { ...body });
    setSaving(false);
    if (!outcome.ok) {
      setError(outcome.error || failText);
      return false;
    }
    setDone(okText);
    return true;
  };

  // What the editor could not read goes back as the engine sent it, so that saving the rest does
  // not delete it: the targets it could not show, and a stop the user left alone (one it showed
  // empty included). Clearing removes every line, those too.
  // Once the engine has taken them, the edits are its lines: the editor shows them as the account
  // read after it holds them, and follows what is changed on the chart from then on.
  const save = async (body: LinesRequest) => {
    const sent = {
      stop: edits.stop === undefined ? sentStop(p) : body.stop,
      targets: [...body.targets, ...unreadTargets(p)],
    };
    if (await send(sent, "设置失败", "已保存")) setEdits({});
  };
  const clear = async () => {
    if (await send({ stop: null, targets: [] }, "清除失败", "线已清除")) setEdits({});
  };
  const setRow = (i: number, patch: Partial<LinesDraft["rows"][number]>) =>
    editRows((rows) => rows.map((r, j) => (j === i ? { ...r, ...patch } : r)));

  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 8 }} data-testid="paper.lines">
      <div style={{ display: "flex", alignItems: "center", gap: 10, flexWrap: "wrap" }}>
        <span style={{ fontSize: 11, color: colors.text3 }}>
          画在标的 <b>{contractCode(p.underlying)}</b>
          {base !== null && ` · 成交 ${formatNumber(base)}`}
          {mark !== null && ` · 现价 ${formatNumber(mark)}`}
        </span>
        <LinePriceInput
          tone={colors.up}
          label="止损"
          value={draft.stop}
          onChange={setStop}
          base={base}
        />
        <Button
          tone="primary"
          disabled={!request || !draftChanged(draft, p) || busy || saving}
          onClick={() => request && save(request)}
          style={{ height: 28 }}
        >
          {saving ? "…" : "保存"}
        </Button>
        <Button disabled={busy || saving} onClick={() => void clear()} style={{ height: 28 }}>
          清除
        </Button>
        {done && <span style={{ fontSize: 11, color: colors.ok }}>{done}</span>}
      </div>
      {draft.rows.map((row, i) => (
        <div key={i} style={{ display: "flex", alignItems: "center", gap: 8, flexWrap: "wrap" }}>
          <LinePriceInput
            tone={colors.ok}
            label={`止盈 ${i + 1}`}
            value={row.price}
            onChange={(price) => setRow(i, { price })}
            base={base}
          />
          {ratioChoices.map((c) => {
            const on = ratioSelected(c.value, row.ratio);
            return (
              <button
                key={c.label}
                type="button"
                title={`触发时平掉 ${c.label === "全平" ? "全部" : c.label} 仓位`}
                onClick={() => setRow(i, { ratio: c.value })}
                style={{
                  height: 24,
                  padding: "0 8px",
                  borderRadius: 6,
                  fontSize: 11,
                  border: `1px solid ${on ? colors.ok : colors.line}`,
                  background: on ? colors.ok : "transparent",
                  color: on ? "#fff" : colors.text3,
                }}
              >
                {c.label}
              </button>
            );
          })}
          <button
            type="button"
            title="从列表里去掉这条止盈线（点上面的保存才生效）"
            onClick={() => editRows((rows) => rows.filter((_, j) => j !== i))}
            style={{ color: colors.text4, padding: "0 6px" }}
          >
            ×
          </button>
        </div>
      ))}
      <div style={{ display: "flex", alignItems: "center", gap: 10 }}>
        <button
          type="button"
          onClick={() => editRows((rows) => [...rows, { price: "", ratio: 1 / 3 }])}
          style={{ fontSize: 11.5, color: colors.ok }}
        >
          + 加一条止盈
        </button>
        <span style={{ fontSize: 10, color: colors.text5 }}>
          条数不限；每条按自己的比例平，触发后那条就摘掉。改完点「保存」才生效
        </span>
      </div>
      {error && (
        <div style={{ fontSize: 11, color: colors.up }} data-testid="paper.linesError">
          {error}
        </div>
      )}
      {wait && (
        <div
          style={{
            background: "rgba(245,165,36,0.10)",
            borderRadius: 8,
            padding: "6px 10px",
            fontSize: 11,
            color: colors.warn,
          }}
        >
          ●{" "}
          {wait.state === "pullback"
            ? `止盈 ${formatNumber(wait.line)} 已被价格越过 —— 方向翻转为「回落触线即平」，价格回到它附近就了结（这就是"画在成本与现价之间当保底"该有的行为）`
            : `${wait.label} ${formatNumber(wait.line)} 已穿透，确认中 ${wait.span}/${wait.need} 根 1m bar`}
        </div>
      )}
      <div style={{ fontSize: 10, color: colors.text5, lineHeight: 1.6 }}>
        {"方向与百分比都按 "}
        <b>成交价</b>
        {
          " 判 （认购止损在下、止盈在上；认沽相反），所以盈利后把止损推到成本上方是允许的 —— 那才是真的保本线。"
        }
        {mark !== null &&
          base !== null &&
          `现价 ${formatNumber(mark)}，成交 ${formatNumber(base)}。`}
        {
          '止盈线有**两个方向**：还没到过就按"涨破（认沽是跌破）"触发； 已经被越过则翻成「回落触线即平」—— 所以把止盈拉到成本与现价之间当保底， 不会因为设线前的行情当场成交，而是价格跌回线上时才了结。 防毛刺看 '
        }
        <b>1m 收盘价</b>
        {`：${guardText(guard)}盘中插一针又收回来不算。 图上也可以直接拖那两条线。`}
        {(p.spikes_blocked ?? 0) > 0 && (
          <span style={{ color: colors.warn }}>{`已挡掉 ${p.spikes_blocked} 次插针。`}</span>
        )}
      </div>
    </div>
  );
}
