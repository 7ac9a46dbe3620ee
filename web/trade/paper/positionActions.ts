import { refusalText, type Outcome } from "../../foundation/connection";
import type { TradeSnapshot } from "../../foundation/records";
import type { CloseAllResult, PositionActionResult } from "../../foundation/replies";
import type { LineEditReply } from "../lines/lineEdits";
import { closeBody } from "./paperMath";

export type ActionOutcome = { ok: true } | { ok: false; error: string };
export type AddOutcome =
  | { ok: true; fill: { qty: number; price: number; fee: number } | null }
  | { ok: false; error: string };

type Sent<T> = Promise<Outcome<T | null>>;

export interface PositionActionApi {
  setPositionLock(key: string, locked: boolean): Sent<PositionActionResult>;
  setPositionLines(key: string, lines: Record<string, unknown>): Sent<PositionActionResult>;
  closePosition(key: string, body?: { ratio?: number }): Sent<PositionActionResult>;
  addPosition(key: string, amount: number): Sent<PositionActionResult>;
  closeAllPositions(): Sent<CloseAllResult>;
}

/**
 * A position action in the reply's own terms. A refusal keeps the engine's words; no answer at
 * all is a failure without text; an accepted request without a body is done.
 */
export function actionResult(sent: Outcome<PositionActionResult | null>): PositionActionResult {
  if (!sent.ok) return { ok: false, error: refusalText(sent.failure) ?? "" };
  return sent.data ?? { ok: true };
}

/** A close-all the engine took without a reply body (204): done, with no counts to tell. */
export const CLOSE_ALL_TAKEN = "taken";

/** Close-all in its reply's terms; a refusal counts as nothing closed, with the engine's words. */
export function closeAllResult(
  sent: Outcome<CloseAllResult | null>,
): CloseAllResult | null | typeof CLOSE_ALL_TAKEN {
  if (sent.ok) return sent.data ?? CLOSE_ALL_TAKEN;
  const error = refusalText(sent.failure);
  return error === null ? null : { closed: 0, skipped: [], results: [], error };
}

export interface PositionActionContext {
  api: PositionActionApi;
  setSnapshot(next: TradeSnapshot): void;
  reload(): Promise<void> | void;
  setBusy(on: boolean): void;
  setLineMessage(text: string): void;
}

export interface PositionActions {
  onToggleLock(id: string, locked: boolean): Promise<ActionOutcome>;
  onSetLines(symbol: string, lines: Record<string, unknown>): Promise<ActionOutcome>;
  onClose(symbol: string, ratio?: number): Promise<ActionOutcome>;
  onAdd(symbol: string, amount: number): Promise<AddOutcome>;
  closeAll(): Promise<CloseAllResult | null | typeof CLOSE_ALL_TAKEN>;
}

const failure = (reply: PositionActionResult): ActionOutcome => ({
  ok: false,
  error: reply.error ?? "",
});

/**
 * No answer the page could read (the engine down or slow, a reply of another shape): the action
 * may have been done all the same. After one the account is read again, so that the page shows
 * what the engine holds before the user tries again: a close or an add done twice is not the same
 * as once, and a lock or a line the engine took must not look as if it were not there.
 */
export const unanswered = (sent: Outcome<unknown>): boolean =>
  !sent.ok && sent.failure.kind === "down";

/**
 * Whether the engine may have done the action although the page counts it as failed: no answer
 * (see `unanswered`), or a 2xx reply that does not say `ok` true. Either way the account is read
 * again; only a refusal the engine answered with its status leaves the account as it was.
 */
export const mayHaveBeenDone = (sent: Outcome<PositionActionResult | null>): boolean =>
  sent.ok ? sent.data !== null && !sent.data.ok : unanswered(sent);

/** A line edit's reply for the chart's handlers (see `LineEditReply`). */
export function lineEditReply(sent: Outcome<PositionActionResult | null>): LineEditReply {
  if (unanswered(sent)) return null;
  const reply = actionResult(sent);
  return mayHaveBeenDone(sent) ? { ...reply, unsure: true } : reply;
}

/** The engine owns the account: after every accepted action the page shows its snapshot again. */
export function createPositionActions(ctx: PositionActionContext): PositionActions {
  const busyWhile = async <T>(work: () => Promise<T>): Promise<T> => {
    ctx.setBusy(true);
    try {
      return await work();
    } finally {
      ctx.setBusy(false);
    }
  };
  const takeTrade = async (trade: TradeSnapshot | null | undefined) => {
    if (trade) ctx.setSnapshot(trade);
    else await ctx.reload();
  };

  return {
    async onToggleLock(id, locked) {
      const sent = await ctx.api.setPositionLock(id, locked);
      const reply = actionResult(sent);
      if (!reply.ok) {
        if (mayHaveBeenDone(sent)) await ctx.reload();
        return failure(reply);
      }
      await takeTrade(reply.trade);
      if (reply.warning) ctx.setLineMessage(reply.warning);
      return { ok: true };
    },
    onSetLines: (symbol, lines) =>
      busyWhile(async () => {
        const sent = await ctx.api.setPositionLines(symbol, lines);
        const reply = actionResult(sent);
        if (reply.ok || mayHaveBeenDone(sent)) await ctx.reload();
        return reply.ok ? { ok: true } : failure(reply);
      }),
    onClose: (symbol, ratio) =>
      busyWhile(async () => {
        const sent = await ctx.api.closePosition(symbol, closeBody(ratio));
        const reply = actionResult(sent);
        if (reply.ok || mayHaveBeenDone(sent)) await ctx.reload();
        return reply.ok ? { ok: true } : failure(reply);
      }),
    onAdd: (symbol, amount) =>
      busyWhile(async () => {
        const sent = await ctx.api.addPosition(symbol, amount);
        const reply = actionResult(sent);
        if (reply.ok || mayHaveBeenDone(sent)) await ctx.reload();
        if (!reply.ok) return { ok: false, error: reply.error || "加仓失败" };
        return { ok: true, fill: reply.fill ?? null };
      }),
    async closeAll() {
      const reply = closeAllResult(await ctx.api.closeAllPositions());
      await takeTrade(reply === CLOSE_ALL_TAKEN ? null : reply?.trade);
      return reply;
    },
  };
}
