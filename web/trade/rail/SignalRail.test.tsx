import { act, fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";

import { api } from "../../foundation/api";
import type { Signal, SignalPage } from "../../foundation/records";
import { SignalRail } from "./SignalRail";
import { useSignalRail } from "./useSignalRail";

// Keys carry their firing minute, so "s5" fired after "s4".
const signal = (key: string): Signal => ({
  dedup_key: key,
  rule_id: "breakout",
  symbol: "CN.SHFE.au2608",
  direction: "long",
  timeframe: "5m",
  fired_at: 1_760_000_000 + Number(key.slice(1)) * 60,
  trigger_price: 580,
  context: {},
  priority: "normal",
  read: true,
});

const page = (keys: string[], offset: number, has_older: boolean): SignalPage => ({
  total: 6,
  offset,
  limit: 200,
  has_older,
  signals: keys.map(signal),
  first_at: null,
  last_at: null,
  unread: 0,
});

// The page hands the rail its first page, as the trade desk does after its initial load.
function Rail({ first }: { first: SignalPage }) {
  const rail = useSignalRail();
  const { setPage } = rail;
  useEffect(() => setPage(first), [setPage, first]);
  return <SignalRail rail={rail} symbolOptions={[]} selected={null} onFocus={() => {}} />;
}

const shown = () => screen.getAllByTestId("rail.card").map((c) => c.getAttribute("data-dedup"));

describe("signal rail order", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["oldest first", ["s3", "s4", "s5"]],
    ["newest first", ["s5", "s4", "s3"]],
    ["in no order", ["s4", "s5", "s3"]],
  ])("shows a page listed %s with the newest on top", (_order, keys) => {
    render(<Rail first={page(keys, 0, true)} />);
    expect(shown()).toEqual(["s5", "s4", "s3"]);
  });

  it.each([
    ["both oldest first", ["s3", "s4", "s5"], ["s0", "s1", "s2", "s3"]],
    ["both newest first", ["s5", "s4", "s3"], ["s3", "s2", "s1", "s0"]],
    ["newest first, then oldest first", ["s5", "s4", "s3"], ["s0", "s1", "s2", "s3"]],
    ["overlapping in time", ["s5", "s2", "s3"], ["s4", "s1", "s0"]],
  ])("merges an older page by time and key: %s", async (_order, first, older) => {
    const signals = vi.spyOn(api, "signals").mockResolvedValue(page(older, 3, false));
    render(<Rail first={page(first, 0, true)} />);
    await act(async () => fireEvent.click(screen.getByTestId("rail.older")));
    expect(signals).toHaveBeenCalledWith(200, expect.objectContaining({ offset: 3 }));
    expect(shown()).toEqual(["s5", "s4", "s3", "s2", "s1", "s0"]);
    expect(screen.getByText("已经到最早了")).toBeTruthy();
  });
});

describe("signal rail head", () => {
  it.each([
    ["the engine's total", 6, "6 条"],
    ["no total the engine sent", null, "— 条"],
  ])("shows %s", (_, total, want) => {
    render(<Rail first={{ ...page(["s1"], 0, false), total }} />);
    expect(screen.getByTestId("rail.total").textContent).toBe(want);
  });
});

describe("signal rail read line", () => {
  it.each([
    ["an unread count", 3, "3 条未读 · 已同步", true],
    ["nothing unread", 0, "全部已读 · 已同步", false],
    ["no unread count the engine sent", null, "— 条未读 · 已同步", true],
  ])("shows %s", (_, unread, want, button) => {
    render(<Rail first={{ ...page(["s1"], 0, false), unread }} />);
    expect(screen.getByTestId("rail.read").textContent).toBe(want + (button ? "全部标为已读" : ""));
  });
});
