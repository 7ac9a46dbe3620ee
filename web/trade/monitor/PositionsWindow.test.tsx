import { act, fireEvent, render, screen } from "@testing-library/react";

import * as v from "valibot";

import type { Position, TradeSnapshot } from "../../foundation/records";
import { PositionActionResult } from "../../foundation/replies";
import { PositionsWindow } from "./PositionsWindow";

const api = vi.hoisted(() => ({
  trade: vi.fn(),
  bars: vi.fn(),
  vix: vi.fn(),
  closePosition: vi.fn(),
}));
vi.mock("../../foundation/api", () => ({ api }));

globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const position = (code: string): Position => ({
  symbol: `OPT-${code}`,
  code,
  name: code,
  direction: "long",
  qty: 2,
  avg_price: 12,
  last_price: 14,
  unrealized_pnl: 40,
  unrealized_pct: 16,
  instrument: "option",
  underlying: "CN.INE.sc2612",
});

const account = (positions: Position[]) =>
  ({ live: true, equity: 80000, positions }) as unknown as TradeSnapshot;

const cards = () => screen.queryAllByTestId("monitor.card");

beforeEach(() => {
  vi.clearAllMocks();
  localStorage.clear();
  api.bars.mockResolvedValue({ bars: [] });
  api.closePosition.mockResolvedValue({ ok: true, data: { ok: true } });
});

it("keeps the account read after a close when a refresh begun before it answers last", async () => {
  const both = [position("sc2612C600"), position("sc2612P560")];
  const late: ((snapshot: TradeSnapshot) => void)[] = [];
  api.trade
    .mockResolvedValueOnce(account(both))
    .mockImplementationOnce(() => new Promise((answer) => late.push(answer)))
    .mockResolvedValue(account(both.slice(1)));
  render(<PositionsWindow />);
  await act(async () => {});
  expect(cards()).toHaveLength(2);

  fireEvent.click(screen.getByRole("button", { name: "刷新" }));
  fireEvent.mouseEnter(cards()[0]!);
  fireEvent.click(screen.getByRole("button", { name: "平仓 ▾" }));
  await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: /全平/ })));
  expect(api.closePosition).toHaveBeenCalledWith("sc2612C600", {});
  expect(cards()).toHaveLength(1);

  await act(async () => late[0]!(account(both)));
  expect(cards()).toHaveLength(1);
  expect(screen.getByTestId("monitor.count").textContent).toBe("1 笔在仓");
});

it("leaves no card of an earlier account behind when positions share a code", async () => {
  api.trade
    .mockResolvedValueOnce(account([position("sc2612C600"), position("sc2612C600")]))
    .mockResolvedValue(account([position("sc2612P560")]));
  render(<PositionsWindow />);
  await act(async () => {});
  expect(cards()).toHaveLength(2);
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "刷新" })));
  expect(cards().map((c) => c.textContent?.slice(0, 10))).toEqual(["sc2612P560"]);
});

it.each<[string, unknown, number]>([
  [
    "refused",
    { ok: false, failure: { kind: "refused", status: 409, message: "", error: "休市" } },
    1,
  ],
  ["did not answer", { ok: false, failure: { kind: "down", message: "超时", status: null } }, 2],
  ...[{ ok: "false" }, { ok: null }, {}].map((answer): [string, unknown, number] => [
    `answered ${JSON.stringify(answer)}`,
    { ok: true, data: v.parse(PositionActionResult, answer) },
    2,
  ]),
])(
  "reads the account again after a close the engine %s only when it may have been done",
  async (_name, sent, reads) => {
    api.trade.mockResolvedValue(account([position("sc2612C600")]));
    api.closePosition.mockResolvedValue(sent);
    render(<PositionsWindow />);
    await act(async () => {});
    fireEvent.mouseEnter(cards()[0]!);
    fireEvent.click(screen.getByRole("button", { name: "平仓 ▾" }));
    await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: /全平/ })));
    expect(screen.getByTestId("monitor.message").textContent).not.toBe("");
    expect(screen.getByRole("menu")).toBeTruthy();
    expect(api.trade).toHaveBeenCalledTimes(reads);
  },
);

it.each([
  ["in the order asked", [0, 1]],
  ["the later first", [1, 0]],
])("reads 刷新中… until the last of two overlapping refreshes answers, %s", async (_, order) => {
  const both = [position("sc2612C600"), position("sc2612P560")];
  const pending: ((snapshot: TradeSnapshot) => void)[] = [];
  api.trade
    .mockResolvedValueOnce(account(both))
    .mockImplementation(() => new Promise((answer) => pending.push(answer)));
  render(<PositionsWindow />);
  await act(async () => {});

  // The refresh button, then a close, which reads the account again.
  fireEvent.click(screen.getByRole("button", { name: "刷新" }));
  fireEvent.mouseEnter(cards()[0]!);
  fireEvent.click(screen.getByRole("button", { name: "平仓 ▾" }));
  await act(async () => fireEvent.click(screen.getByRole("menuitem", { name: /全平/ })));
  expect(pending).toHaveLength(2);

  await act(async () => pending[order[0]!]!(account(both.slice(1))));
  expect(screen.getByRole("button", { name: "刷新中…" })).toBeTruthy();
  await act(async () => pending[order[1]!]!(account(both.slice(1))));
  expect(screen.getByRole("button", { name: "刷新" })).toBeTruthy();
});
