import { act, fireEvent, render, screen } from "@testing-library/react";
import * as v from "valibot";

import { api } from "../../foundation/api";
import { markFallback } from "../../foundation/connection";
import type { TradeSnapshot } from "../../foundation/records";
import { PaperReport } from "../../foundation/replies";
import { noPulse } from "../signalPulse";
import { PaperAccountTab } from "./PaperAccountTab";
import { createPositionActions } from "./positionActions";

const snapshot: TradeSnapshot = {
  live: true,
  cash: 1000,
  equity: 1000,
  position_value: 0,
  unrealized_pnl: 0,
  realized_pnl_today: 0,
  realized_pnl_total: 0,
  instrument: "futures",
  positions: [],
};

const fill = { id: 7, ts: 1_700_000_000, symbol: "au2608", instrument: "futures", kind: "entry" };
const report = v.parse(PaperReport, { fills: [fill], total_fills: 1 });
const failed = () =>
  markFallback(v.parse(PaperReport, {}), {
    kind: "down",
    message: "Failed to fetch",
    status: null,
  });

function tab(pulse = noPulse) {
  const actions = createPositionActions({
    api,
    setSnapshot: () => {},
    reload: async () => {},
    setBusy: () => {},
    setLineMessage: () => {},
  });
  return (
    <PaperAccountTab
      active
      snapshot={snapshot}
      stale={false}
      busy={false}
      actions={actions}
      chains={[]}
      pulse={pulse}
      onFocusChart={() => {}}
    />
  );
}

describe("PaperAccountTab", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["a failed re-read of the same filters keeps the fills, marked", null, true],
    ["a failed read for other filters does not show them as its result", "今日", false],
  ])("%s", async (_, days, kept) => {
    const read = vi.spyOn(api, "paper").mockResolvedValue(report);
    const { rerender } = render(tab());
    await act(async () => {});
    expect(screen.getByText("au2608")).toBeTruthy();
    read.mockImplementation(async () => failed());
    // A signal event reads the same filters again.
    if (days) fireEvent.click(screen.getByText(days));
    else rerender(tab({ symbol: "CN.SHFE.au2608", n: 1, symbols: ["CN.SHFE.au2608"] }));
    await act(async () => {});
    expect(read).toHaveBeenCalledTimes(2);
    expect(screen.queryByText("au2608") !== null).toBe(kept);
    expect(screen.queryByTestId("paper.reportStale") !== null).toBe(kept);
    if (!kept) expect(screen.getByText("暂无成交记录")).toBeTruthy();
  });
});
