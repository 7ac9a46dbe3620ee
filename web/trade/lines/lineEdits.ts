import { closeFractionLabel, formatNumber } from "../../foundation/format";
import { unreadTargets, type Position, type TradeSnapshot } from "../../foundation/records";
import type { PositionActionResult } from "../../foundation/replies";
import { targetsOf, type PositionLineKind } from "./positionLines";

/** A list of targets goes whole, with the targets the page could not read as the engine sent them. */
export type LinesBody = { stop: number | null } | { targets: unknown[] };

/**
 * The engine's reply to a line edit; null when none came that could be read. Then, or when the
 * reply is `unsure` (it came but does not say ok), the edit may have been done all the same.
 */
export type LineEditReply = (PositionActionResult & { unsure?: boolean }) | null;

export interface LineEditContext {
  snapshot: () => TradeSnapshot | null | undefined;
  shownSymbol: () => string;
  send: (symbol: string, body: LinesBody) => Promise<LineEditReply>;
  /** Reads the account again; resolves once the read has answered. */
  reload: () => Promise<void> | void;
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

type PlainTarget = { price: number; ratio: number };

const plainTargets = (p: Position): PlainTarget[] =>
  targetsOf(p).map((t) => ({ price: t.price, ratio: t.ratio ?? 1 }));

/** The targets an accepted edit stored, held until the account read after it is shown. */
interface StoredTargets {
  targets: PlainTarget[];
  /** The account shown when the edit was accepted. */
  before: TradeSnapshot | null | undefined;
  /** The read after the edit has answered: a newer account than `before` includes the edit. */
  reloaded: boolean;
}

const positive = (v: number | null | undefined): number | null =>
  typeof v === "number" && v > 0 ? v : null;

export function createLineEdits(ctx: LineEditContext): LineEditHandlers {
  const positionOf = (symbol: string) => ctx.snapshot()?.positions.find((p) => p.symbol === symbol);
  const failed = (reply: LineEditReply) => !reply?.ok;
  const errorOf = (reply: LineEditReply, fallback: string) => reply?.error || fallback;

  // Edits go to the engine one at a time, and a target edit sends the whole list: one made before
  // the account shows the last accepted edit builds on the targets that edit stored, not on the
  // account from before it, which would put back what that edit changed.
  const stored = new Map<string, StoredTargets>();
  const targetsFor = (p: Position): PlainTarget[] => {
    const held = stored.get(p.symbol);
    if (held && !(held.reloaded && ctx.snapshot() !== held.before)) return held.targets;
    stored.delete(p.symbol);
    return plainTargets(p);
  };
  const sendTargets = async (p: Position, targets: PlainTarget[]) => {
    const reply = await ctx.send(p.symbol, { targets: [...targets, ...unreadTargets(p)] });
    if (!failed(reply)) stored.set(p.symbol, { targets, before: ctx.snapshot(), reloaded: false });
    return reply;
  };
  const reload = () => {
    const waiting = [...stored.values()];
    void Promise.resolve(ctx.reload()).then(() => {
      for (const held of waiting) held.reloaded = true;
    });
  };
  let queue: Promise<unknown> = Promise.resolve();
  const inTurn = (edit: () => Promise<void>): Promise<void> => {
    const run = queue.then(edit);
    queue = run.catch(() => undefined);
    return run;
  };

  // A line names its target by its place in the account the chart was drawn from. When the list
  // an edit builds on has since gained or lost a target, the target is found by its price and
  // ratio as the user saw it; null when it is gone.
  const pickTarget = (symbol: string, index: number | null) => {
    const p = positionOf(symbol);
    const seen = p ? plainTargets(p) : [];
    return (base: PlainTarget[]): number | null => {
      if (index === null) return null;
      if (base.length === seen.length) return index < base.length ? index : null;
      const was = seen[index];
      const k = was ? base.findIndex((t) => t.price === was.price && t.ratio === was.ratio) : -1;
      return k < 0 ? null : k;
    };
  };

  // The position, the targets an edit builds on and the place of the target the line names; null,
  // once the user has been told, when the position or the target is gone.
  const targetToEdit = (
    symbol: string,
    pick: (base: PlainTarget[]) => number | null,
    gone: string,
  ) => {
    const p = positionOf(symbol);
    const base = p ? targetsFor(p) : [];
    const at = pick(base);
    if (!p || at === null) {
      ctx.setError(gone);
      return null;
    }
    return { p, base, at };
  };

  return {
    onPosLineMove(id, kind, price) {
      const { symbol, index } = splitId(id);
      const pick = pickTarget(symbol, index);
      return inTurn(async () => {
        ctx.setError("");
        let reply: LineEditReply;
        if (kind === "target" && index !== null) {
          const edit = targetToEdit(symbol, pick, "找不到这笔持仓，线没改成 —— 刷新一下再试");
          if (!edit) return;
          const { p, base, at } = edit;
          reply = await sendTargets(
            p,
            base.map((t, k) => (k === at ? { ...t, price } : t)),
          );
        } else {
          reply = await ctx.send(symbol, { stop: price });
        }
        if (failed(reply)) ctx.setError(errorOf(reply, "设线失败"));
        reload();
      });
    },

    onPosLineDelete(id, kind) {
      const { symbol, index } = splitId(id);
      const pick = pickTarget(symbol, index);
      return inTurn(async () => {
        ctx.setError("");
        ctx.setMessage("");
        if (kind === "stop") {
          const reply = await ctx.send(symbol, { stop: null });
          if (failed(reply)) ctx.setError(errorOf(reply, "删线失败"));
          else ctx.setMessage(`已删掉 ${symbol} 的止损线`);
          reload();
          return;
        }
        const edit = targetToEdit(symbol, pick, "找不到这笔持仓，线没删成 —— 刷新一下再试");
        if (!edit || index === null) return;
        const { p, base, at } = edit;
        const reply = await sendTargets(
          p,
          base.filter((_t, k) => k !== at),
        );
        if (failed(reply)) ctx.setError(errorOf(reply, "删线失败"));
        else ctx.setMessage(`已删掉 ${symbol} 的第 ${index + 1} 条止盈线`);
        reload();
      });
    },

    onPosLineRatio(id, ratio) {
      const { symbol, index } = splitId(id);
      const pick = pickTarget(symbol, index);
      return inTurn(async () => {
        ctx.setError("");
        ctx.setMessage("");
        const edit = targetToEdit(symbol, pick, "找不到这笔持仓，比例没改成 —— 刷新一下再试");
        if (!edit || index === null) return;
        const { p, base, at } = edit;
        const reply = await sendTargets(
          p,
          base.map((t, k) => (k === at ? { ...t, ratio } : t)),
        );
        if (failed(reply)) ctx.setError(errorOf(reply, "改比例失败"));
        else ctx.setMessage(`${symbol} 第 ${index + 1} 条止盈线改为 ${closeFractionLabel(ratio)}`);
        reload();
      });
    },

    onPosLineCreate: (price) =>
      inTurn(async () => {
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
        const reply = isStop
          ? await ctx.send(p.symbol, { stop: price })
          : await sendTargets(p, [...targetsFor(p), { price, ratio: 1 }]);
        if (failed(reply)) {
          ctx.setError(errorOf(reply, "设线失败"));
          // The line may be set all the same: the chart shows what the engine holds.
          if (reply === null || reply.unsure) reload();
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
        reload();
      }),
  };
}
