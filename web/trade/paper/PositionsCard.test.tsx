import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useMemo, useState } from "react";
import * as v from "valibot";

import type { Outcome } from "../../foundation/connection";
import type { Position, TradeSnapshot } from "../../foundation/records";
import { PositionActionResult, type CloseAllResult } from "../../foundation/replies";
import type { LineEditReply } from "../lines/lineEdits";
import { createPositionActions, lineEditReply, type PositionActionApi } from "./positionActions";
import { PositionsCard } from "./PositionsCard";

const position = (over: Partial<Position> = {}): Position => ({
  symbol: "OPT1",
  code: "au2608C600",
  name: "",
  direction: "long",
  qty: 5,
  avg_price: 12,
  last_price: 14,
  unrealized_pnl: 100,
  unrealized_pct: 5,
  instrument: "option",
  underlying: "CN.SHFE.au2608",
  multiplier: 10,
  ...over,
});

const snapshot = (positions: Position[], instrument = "option"): TradeSnapshot => ({
  live: true,
  cash: 1000,
  equity: 2000,
  position_value: 0,
  unrealized_pnl: 0,
  realized_pnl_today: 0,
  realized_pnl_total: 0,
  instrument,
  positions,
});

/** A refusal the engine answered with a 4xx status and its words. */
type Refusal = { refused: string };
const refused = (error: string): Refusal => ({ refused: error });

type Reply = PositionActionResult | Refusal | null;
type Replies = {
  close?: Reply;
  lock?: Reply;
  lines?: Reply;
  add?: Reply;
  closeAll?: CloseAllResult | null;
};

/** A reply the engine gave, or no answer at all for null. */
const sent = <T,>(reply: T | Refusal | null | undefined): Outcome<T | null> => {
  if (reply == null)
    return { ok: false, failure: { kind: "down", message: "Failed to fetch", status: null } };
  if (typeof reply === "object" && "refused" in reply) {
    const error = reply.refused;
    return { ok: false, failure: { kind: "refused", status: 409, message: error, error } };
  }
  return { ok: true, data: reply };
};

function setup(replies: Replies, positions = [position()], instrument = "option") {
  const api = {
    setPositionLock: vi.fn(async () => sent(replies.lock)),
    setPositionLines: vi.fn(async () => sent(replies.lines)),
    closePosition: vi.fn(async () => sent(replies.close)),
    addPosition: vi.fn(async () => sent(replies.add)),
    closeAllPositions: vi.fn(async () => sent(replies.closeAll)),
  } satisfies PositionActionApi;
  const reload = vi.fn(async () => {});
  const focus = vi.fn();
  function Harness() {
    const [s, setS] = useState(() => snapshot(positions, instrument));
    const [busy, setBusy] = useState(false);
    const actions = useMemo(
      () =>
        createPositionActions({
          api,
          setSnapshot: setS,
          reload,
          setBusy,
          setLineMessage: () => {},
        }),
      [],
    );
    return <PositionsCard s={s} busy={busy} actions={actions} onFocusChart={focus} />;
  }
  render(<Harness />);
  return { api, reload, focus };
}

const expand = () => fireEvent.click(screen.getByTestId("paper.expand"));
const openMenu = () => fireEvent.click(screen.getByRole("button", { name: "平仓 ▾" }));
const item = (name: RegExp) => screen.getByRole("menuitem", { name });
const addAmount = () => {
  expand();
  fireEvent.change(screen.getByLabelText("加仓金额"), { target: { value: "50000" } });
};

describe("position actions", () => {
  it("previews the lots of each close entry", () => {
    setup({});
    expand();
    openMenu();
    expect(screen.getAllByRole("menuitem").map((m) => m.textContent)).toEqual([
      "平 1/32 手",
      "平 1/23 手",
      "全平5 手",
    ]);
  });

  it.each([
    [/平 1\/2/, { ratio: 0.5 }],
    [/全平/, {}],
  ])("%s sends %j and reloads the snapshot", async (name, body) => {
    const { api, reload } = setup({ close: { ok: true } });
    expand();
    openMenu();
    await act(async () => fireEvent.click(item(name)));
    expect(api.closePosition).toHaveBeenCalledWith("OPT1", body);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  // A close the engine did not answer, or answered without ok true, may have been done: the account
  // is read again, so that the list shows what the engine holds before the user tries again.
  it.each<[Reply, string, number]>([
    [{ ok: false, error: "不在交易时段" }, "不在交易时段", 1],
    [refused("不在交易时段"), "不在交易时段", 0],
    [null, "平仓失败", 1],
  ])(
    "shows a refused close under the button and keeps the menu open (%j)",
    async (reply, text, reloads) => {
      const { reload } = setup({ close: reply });
      expand();
      openMenu();
      await act(async () => fireEvent.click(item(/平 1\/3/)));
      expect(screen.getByTestId("paper.closeError").textContent).toBe(text);
      expect(screen.getByRole("menu")).toBeTruthy();
      expect(reload).toHaveBeenCalledTimes(reloads);
    },
  );

  it.each<[string, Reply, number]>([
    ["answered without ok", { ok: false }, 1],
    ["refused", refused(""), 0],
    ["did not answer", null, 1],
  ])(
    "reports an add the engine %s with its own text when the engine gave none",
    async (_name, add, reloads) => {
      const { reload } = setup({ add });
      expand();
      fireEvent.change(screen.getByLabelText("加仓金额"), { target: { value: "50000" } });
      expect(screen.getByText("≈ 357 手")).toBeTruthy();
      await act(async () => fireEvent.click(screen.getByRole("button", { name: "加仓" })));
      expect(screen.getByTestId("paper.addResult").textContent).toBe("加仓失败");
      expect(reload).toHaveBeenCalledTimes(reloads);
    },
  );

  it("reports an accepted add with its fill and empties the amount", async () => {
    const { api, reload } = setup({ add: { ok: true, fill: { qty: 2, price: 14, fee: 3 } } });
    expand();
    fireEvent.change(screen.getByLabelText("加仓金额"), { target: { value: "300" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "加仓" })));
    expect(api.addPosition).toHaveBeenCalledWith("OPT1", 300);
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("paper.addResult").textContent).toBe("已加 2 手 @ 14.00，费 3.00 元");
    expect((screen.getByLabelText("加仓金额") as HTMLInputElement).value).toBe("");
  });

  it("locks by contract code and shows the engine's snapshot", async () => {
    const trade = snapshot([position({ locked: true })]);
    const { api, reload } = setup({ lock: { ok: true, trade } });
    await act(async () => fireEvent.click(screen.getByTestId("paper.lock")));
    expect(api.setPositionLock).toHaveBeenCalledWith("au2608C600", true);
    expect(screen.getByTestId("paper.lock").textContent).toBe("已锁");
    expect(reload).not.toHaveBeenCalled();
  });

  it.each<[string, Reply, string, number]>([
    [
      "with the engine's reason",
      { ok: false, error: "夜盘休市，锁定稍后再试" },
      "夜盘休市，锁定稍后再试",
      1,
    ],
    ["without a reason", { ok: false }, "锁定失败", 1],
    ["with a status", refused("夜盘休市，锁定稍后再试"), "夜盘休市，锁定稍后再试", 0],
  ])(
    "keeps the badge and says why when a lock is refused %s",
    async (_name, lock, text, reloads) => {
      const { reload } = setup({ lock });
      await act(async () => fireEvent.click(screen.getByTestId("paper.lock")));
      expect(screen.getByTestId("paper.lock").textContent).toBe("锁");
      expect(screen.getByTestId("paper.lockError").textContent).toBe(text);
      expect(reload).toHaveBeenCalledTimes(reloads);
    },
  );

  // The engine may have locked it, or set the lines, all the same.
  const typeStop = () => {
    expand();
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "570" } });
  };
  it.each([
    ["a lock", () => {}, () => screen.getByTestId("paper.lock"), "锁定失败"],
    ["a lines save", typeStop, () => screen.getByRole("button", { name: "保存" }), "设置失败"],
  ])(
    "reads the account again after %s the engine did not answer",
    async (_, ready, button, text) => {
      const { reload } = setup({ lock: null, lines: null });
      ready();
      await act(async () => fireEvent.click(button()));
      expect(screen.getByText(text)).toBeTruthy();
      expect(reload).toHaveBeenCalledTimes(1);
    },
  );

  it("leaves the account as it was after a lines save the engine refused", async () => {
    const { reload } = setup({ lines: refused("止损在错误一侧") });
    typeStop();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "保存" })));
    expect(screen.getByText("止损在错误一侧")).toBeTruthy();
    expect(reload).not.toHaveBeenCalled();
  });

  // A reply that does not say ok true is a failure; the engine may have done it all the same.
  const answers: unknown[] = [{ ok: "false" }, { ok: null }, {}];
  const presses: [string, keyof Replies, () => void, () => HTMLElement, string][] = [
    ["close", "close", () => (expand(), openMenu()), () => item(/平 1\/3/), "平仓失败"],
    ["add", "add", addAmount, () => screen.getByRole("button", { name: "加仓" }), "加仓失败"],
    ["lock", "lock", () => {}, () => screen.getByTestId("paper.lock"), "锁定失败"],
    [
      "lines save",
      "lines",
      typeStop,
      () => screen.getByRole("button", { name: "保存" }),
      "设置失败",
    ],
  ];
  it.each(presses.flatMap(([name, ...rest]) => answers.map((a) => [name, a, ...rest] as const)))(
    "a %s answered %j says it failed and reads the account again",
    async (_name, answer, key, ready, button, text) => {
      const { reload } = setup({ [key]: v.parse(PositionActionResult, answer) });
      ready();
      await act(async () => fireEvent.click(button()));
      expect(screen.getByText(text)).toBeTruthy();
      expect(screen.queryByText("已加仓")).toBeNull();
      expect(reload).toHaveBeenCalledTimes(1);
    },
  );

  it.each([
    [5, "+5.00%"],
    [-0.5, "-0.50%"],
    [1e21, "--"],
    [-3e300, "--"],
  ])("writes a P&L percent of %s under the P&L as %s", (unrealized_pct, want) => {
    setup({}, [position({ unrealized_pct })]);
    expect(screen.getByText("+100.00").nextElementSibling?.textContent).toBe(want);
  });

  it("opens only the row clicked when the engine lists a symbol twice", () => {
    setup({}, [position(), position({ code: "au2608C620" })]);
    fireEvent.click(screen.getAllByTestId("paper.expand")[1]!);
    expect(screen.getAllByTestId("paper.detail")).toHaveLength(1);
    expect(screen.getAllByTestId("paper.expand").map((b) => b.textContent)).toEqual([
      "详情 ▾",
      "收起 ▴",
    ]);
  });

  // Twins under one symbol, told apart by their contract codes.
  const twins = (pnl600: number, pnl620: number) => [
    position({ unrealized_pnl: pnl600 }),
    position({ code: "au2608C620", unrealized_pnl: pnl620 }),
  ];
  const rowOf = (el: HTMLElement) => el.closest<HTMLElement>("[data-testid='paper.row']")!;

  it("keeps a twin's open detail and its typing on its own row when a reload reorders them", async () => {
    const { api } = setup({}, twins(100, 50));
    fireEvent.click(screen.getAllByTestId("paper.expand")[1]!);
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "570" } });
    api.setPositionLock.mockResolvedValue(sent({ ok: true, trade: snapshot(twins(10, 50)) }));
    await act(async () => fireEvent.click(screen.getAllByTestId("paper.lock")[0]!));
    const rows = screen.getAllByTestId("paper.row");
    expect(rows[0]!.textContent).toContain("au2608C620");
    const detail = screen.getByTestId("paper.detail");
    expect(rowOf(detail)).toBe(rows[0]);
    expect((within(detail).getByLabelText("止损") as HTMLInputElement).value).toBe("570");
  });

  it("says a refused lock's reason beside the badge pressed when a symbol is listed twice", async () => {
    setup({ lock: refused("夜盘休市，锁定稍后再试") }, twins(100, 50));
    await act(async () => fireEvent.click(screen.getAllByTestId("paper.lock")[1]!));
    const said = screen.getAllByTestId("paper.lockError");
    expect(said).toHaveLength(1);
    expect(rowOf(said[0]!)).toBe(screen.getAllByTestId("paper.row")[1]);
  });

  it("jumps to the underlying on a row click in option mode", () => {
    const { focus } = setup({});
    fireEvent.click(within(screen.getByTestId("paper.row")).getByText("au2608C600"));
    expect(focus).toHaveBeenCalledWith("CN.SHFE.au2608");
    expect(screen.queryByTestId("paper.detail")).toBeNull();
  });
});

describe("close-all", () => {
  const confirmAll = async () => {
    fireEvent.click(screen.getByRole("button", { name: "全部平仓" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "确认全平" })));
  };

  it("reloads after a null reply and says the engine did not answer", async () => {
    const { reload } = setup({ closeAll: null });
    await confirmAll();
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("paper.notice").textContent).toContain("引擎没有响应，一笔都没平");
  });

  it("reloads after a close-all taken without a reply body and reports no failure", async () => {
    const { api, reload } = setup({});
    api.closeAllPositions.mockResolvedValue({ ok: true, data: null });
    await confirmAll();
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("paper.notice")).toBeNull();
  });

  it("takes the reply's snapshot instead of reloading", async () => {
    const { reload } = setup({
      closeAll: { trade: snapshot([]), closed: 1, skipped: [], results: [{ ok: true, code: "a" }] },
    });
    await confirmAll();
    expect(reload).not.toHaveBeenCalled();
    expect(screen.getByText("持仓（0 笔在仓）")).toBeTruthy();
    expect(screen.getByTestId("paper.notice").textContent).toContain("已全平 1 笔");
  });

  it("drops the confirmation by itself after 6 s without sending", () => {
    vi.useFakeTimers();
    try {
      const { api } = setup({});
      fireEvent.click(screen.getByRole("button", { name: "全部平仓" }));
      act(() => vi.advanceTimersByTime(5999));
      expect(screen.queryByTestId("paper.confirmAll")).not.toBeNull();
      act(() => vi.advanceTimersByTime(1));
      expect(screen.queryByTestId("paper.confirmAll")).toBeNull();
      expect(api.closeAllPositions).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("offers no manual trading in futures mode", () => {
    setup({}, [position({ instrument: "futures", name: "沪金" })], "futures");
    expect(screen.queryByRole("button", { name: "全部平仓" })).toBeNull();
    expect(screen.queryByTestId("paper.lock")).toBeNull();
    fireEvent.click(within(screen.getByTestId("paper.row")).getByText("沪金"));
    expect(screen.getByTestId("paper.detail")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "平仓 ▾" })).toBeNull();
    expect(screen.queryByLabelText("加仓金额")).toBeNull();
  });
});

it.each<[string, Outcome<PositionActionResult | null>, LineEditReply]>([
  [
    "ok true is the reply",
    sent({ ok: true, warning: "临近收盘" }),
    { ok: true, warning: "临近收盘" },
  ],
  [
    "a reply without ok true may have been done",
    sent({ ok: false, error: "止损在错误一侧" }),
    { ok: false, error: "止损在错误一侧", unsure: true },
  ],
  [
    "so may one whose ok is not a yes/no",
    sent(v.parse(PositionActionResult, { ok: "false" })),
    { ok: false, unsure: true },
  ],
  ["no body is done", { ok: true, data: null }, { ok: true }],
  [
    "a refusal keeps the engine's words",
    { ok: false, failure: { kind: "refused", status: 400, message: "400", error: "越界" } },
    { ok: false, error: "越界" },
  ],
  ["no answer is null: the line may be set", sent(null), null],
])("a line edit from the chart: %s", (_, outcome, want) => {
  expect(lineEditReply(outcome)).toEqual(want);
});
