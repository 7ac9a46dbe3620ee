// Trade desk data served to the browser tests: an option position and the snapshot holding it.
import type { Position, TradeSnapshot } from "../foundation/records";
import { json, type FakeEngine } from "./fakeEngine/server";

/** A long crude-oil call bought at 12 and marked at 14, with one armed target. */
export function longCall(over: Partial<Position> = {}): Position {
  return {
    symbol: "OPT1",
    code: "sc2612C600",
    name: "原油购",
    direction: "long",
    qty: 5,
    avg_price: 12,
    last_price: 14,
    unrealized_pnl: 600,
    unrealized_pct: 16.6,
    instrument: "option",
    is_call: true,
    mark_underlying: 575,
    targets: [{ price: 590, ratio: 0.5, armed: true }],
    ...over,
  };
}

/** A live option account holding these positions. */
export function tradeSnapshot(
  positions: Position[],
  account: Partial<TradeSnapshot> = {},
): TradeSnapshot {
  return {
    live: true,
    cash: 80000,
    equity: 81000,
    position_value: 1000,
    unrealized_pnl: 600,
    realized_pnl_today: 0,
    realized_pnl_total: 0,
    instrument: "option",
    positions,
    ...account,
  };
}

/** Answers every later read of the trade snapshot with these positions. */
export function serveTrade(
  engine: FakeEngine,
  positions: Position[],
  account: Partial<TradeSnapshot> = {},
): void {
  const snapshot = tradeSnapshot(positions, account);
  engine.on("GET", "/api/workbench/trade", () => json(snapshot));
}
