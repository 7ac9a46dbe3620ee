import { closeFractionLabel, formatNumber } from "../../foundation/format";
import type { Position, TradeSnapshot } from "../../foundation/records";
import type { PositionActionResult } from "../../foundation/replies";
import { targetsOf, type PositionLineKind } from "./positionLines";

export type LinesBody = { stop: number | null } | { targets: { price: number; ratio: number }[] };

export interface LineEditContext {
  snapshot: () => TradeSnapshot | null | undefined;
  shownSymbol: () => string;
  send: (symbol: string, body: LinesBody) => Promise<PositionActionResult | null>;
  reload: () => void;
  setError: (text: string) => void;
  setMessage: (text: string) => void;
  setDrawMode: (on: boolean) => void;
}

export interface LineEditHandlers {
  onPosLineMove(id: string, kind: PositionLineKind, price: number): Promise<void>;
  onPosLineDelete(id: string, kind: PositionLineKind): Promise<void>;
  onPosLineRatio(id: string, ratio: number): Promise<void>;
  onPosLineCreate(price: number): Promise<void>;
}

function splitId(id: string): { symbol: string; index: number | null } {
  const hash = id.indexOf("#");
  if (hash < 0) return { symbol: id, index: null };
  const index = Number(id.slice(hash + 2));
  return { symbol: id.slice(0, hash), index: Number.isInteger(index) ? index : null };
}

const plainTargets = (p: Position) =>
  targetsOf(p).map((t) => ({ price: t.price, ratio: t.ratio ?? 1 }));

const positive = (v: number | null | undefined): number | null =>
  typeof v === "number" && v > 0 ? v : null;

export function createLineEdits(ctx: LineEditContext): LineEditHandlers {
  const positionOf = (symbol: string) => ctx.snapshot()?.positions.find((p) => p.symbol === symbol);
  const failed = (reply: PositionActionResult | null) => !reply?.ok;
  const errorOf = (reply: PositionActionResult | null, fallback: string) =>
    reply?.error || fallback;

  return {
    async onPosLineMove(id, kind, price) {
      ctx.setError("");
      const { symbol, index } = splitId(id);
      let body: LinesBody;
      if (kind === "target" && index !== null) {
        const p = positionOf(symbol);
        if (!p) {
          ctx.setError("找不到这笔持仓，线没改成 —— 刷新一下再试");
          return;
        }
        body = { targets: plainTargets(p).map((t, k) => (k === index ? { ...t, price } : t)) };
      } else {
        body = { stop: price };
      }
      const reply = await ctx.send(symbol, body);
      if (failed(reply)) ctx.setError(errorOf(reply, "设线失败"));
      ctx.reload();
    },

    async onPosLineDelete(id, kind) {
      ctx.setError("");
      ctx.setMessage("");
      const { symbol, index } = splitId(id);
      if (kind === "stop") {
        const reply = await ctx.send(symbol, { stop: null });
        if (failed(reply)) ctx.setError(errorOf(reply, "删线失败"));
        else ctx.setMessage(`已删掉 ${symbol} 的止损线`);
        ctx.reload();
        return;
      }
      const p = positionOf(symbol);
      if (!p || index === null) {
        ctx.setError("找不到这笔持仓，线没删成 —— 刷新一下再试");
        return;
      }
      const reply = await ctx.send(symbol, {
        targets: plainTargets(p).filter((_t, k) => k !== index),
      });
      if (failed(reply)) ctx.setError(errorOf(reply, "删线失败"));
      else ctx.setMessage(`已删掉 ${symbol} 的第 ${index + 1} 条止盈线`);
      ctx.reload();
    },

    async onPosLineRatio(id, ratio) {
      ctx.setError("");
      ctx.setMessage("");
      const { symbol, index } = splitId(id);
      const p = positionOf(symbol);
      if (!p || index === null) {
        ctx.setError("找不到这笔持仓，比例没改成 —— 刷新一下再试");
        return;
      }
      const reply = await ctx.send(symbol, {
        targets: plainTargets(p).map((t, k) => (k === index ? { ...t, ratio } : t)),
      });
      if (failed(reply)) ctx.setError(errorOf(reply, "改比例失败"));
      else ctx.setMessage(`${symbol} 第 ${index + 1} 条止盈线改为 ${closeFractionLabel(ratio)}`);
      ctx.reload();
    },

    async onPosLineCreate(price) {
      ctx.setError("");
      ctx.setMessage("");
      const shown = ctx.shownSymbol();
      const p = ctx
        .snapshot()
        ?.positions.find((q) => q.instrument === "option" && q.underlying === shown);
      if (!p) {
        ctx.setError("这个标的上没有期权持仓，线没处可设 —— 切到有持仓的标的再画");
        ctx.setDrawMode(false);
        return;
      }
      const entry = positive(p.entry_underlying);
      const mark = positive(p.mark_underlying);
      const reference = entry ?? mark;
      if (reference === null) {
        ctx.setError("这笔持仓没有成交价（旧快照），判不出这是止损还是止盈 —— 在持仓详情里手填");
        return;
      }
      const isCall = p.is_call === true;
      const isStop = isCall ? price < reference : price > reference;
      const body: LinesBody = isStop
        ? { stop: price }
        : { targets: [...plainTargets(p), { price, ratio: 1 }] };
      const reply = await ctx.send(p.symbol, body);
      if (failed(reply)) {
        ctx.setError(errorOf(reply, "设线失败"));
        return;
      }
      ctx.setDrawMode(false);
      const beyond =
        mark !== null &&
        (isStop
          ? isCall
            ? price >= mark
            : price <= mark
          : isCall
            ? price <= mark
            : price >= mark);
      let text = `已把${isStop ? "止损" : `止盈（${closeFractionLabel(1)}）`}设在 ${formatNumber(price)}（${
        p.code || p.symbol
      }，相对成交价 ${entry !== null ? formatNumber(entry) : "—"}）`;
      if (beyond) text += ` · 已在现价 ${formatNumber(mark)} 外侧，下一根 1m 收盘即触发`;
      if (!isStop) text += " · 点这条线可以改成平 1/3、1/2，或者删掉";
      ctx.setMessage(text);
      ctx.reload();
    },
  };
}
