import { act, fireEvent, render, screen } from "@testing-library/react";

import { decode } from "../../foundation/decode";
import { Position } from "../../foundation/records";
import { LinesEditor } from "./LinesEditor";

const position = (over: Partial<Position> = {}): Position => ({
  symbol: "OPT",
  code: "au2608C600",
  name: "",
  direction: "long",
  qty: 2,
  avg_price: 10,
  last_price: 11,
  unrealized_pnl: 0,
  unrealized_pct: 0,
  instrument: "option",
  underlying: "CN.SHFE.au2608",
  entry_underlying: 500,
  mark_underlying: 510,
  stop: 490,
  targets: [{ price: 520, ratio: 0.5, armed: true }],
  ...over,
});

function setup(reply: { ok: true } | { ok: false; error: string }) {
  const onSetLines = vi.fn(async () => reply);
  render(
    <LinesEditor
      p={position()}
      guard={undefined}
      wait={undefined}
      busy={false}
      onSetLines={onSetLines}
    />,
  );
  return onSetLines;
}

const save = () => screen.getByRole("button", { name: "保存" }) as HTMLButtonElement;

describe("LinesEditor", () => {
  it("keeps save off when only an empty target row was added", () => {
    setup({ ok: true });
    fireEvent.click(screen.getByText("+ 加一条止盈"));
    expect(save().disabled).toBe(true);
  });

  it("sends the stop and the priced targets, and says so", async () => {
    const onSetLines = setup({ ok: true });
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "" } });
    fireEvent.click(screen.getByText("+ 加一条止盈"));
    fireEvent.change(screen.getByLabelText("止盈 2"), { target: { value: "530" } });
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenCalledWith("OPT", {
      stop: null,
      targets: [
        { price: 520, ratio: 0.5 },
        { price: 530, ratio: 1 / 3 },
      ],
    });
    expect(screen.getByText("已保存")).toBeTruthy();
  });

  it.each(
    ["abc", "0", "-5", "56O", "59O", "5 80"].flatMap((text) => [
      ["止损", text],
      ["止盈 1", text],
    ]),
  )("keeps the lines and save off when %s reads %j", async (field, text) => {
    const onSetLines = setup({ ok: true });
    fireEvent.change(screen.getByLabelText(field), { target: { value: text } });
    expect(save().disabled).toBe(true);
    const input = screen.getByLabelText(field);
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(input.parentElement?.textContent).toContain("不是有效价格");
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).not.toHaveBeenCalled();
    expect(screen.queryByText("已保存")).toBeNull();
  });

  it("removes the stop only when its field is emptied", async () => {
    const onSetLines = setup({ ok: true });
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: " " } });
    expect(screen.queryByText("不是有效价格")).toBeNull();
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenCalledWith("OPT", {
      stop: null,
      targets: [{ price: 520, ratio: 0.5 }],
    });
  });

  it("shows a refusal and keeps what was typed", async () => {
    setup({ ok: false, error: "" });
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "495" } });
    await act(async () => fireEvent.click(save()));
    expect(screen.getByTestId("paper.linesError").textContent).toBe("设置失败");
    expect((screen.getByLabelText("止损") as HTMLInputElement).value).toBe("495");
  });

  it("clears every line and empties the editor", async () => {
    const onSetLines = vi.fn(async () => ({ ok: true as const }));
    const props = { guard: undefined, wait: undefined, busy: false, onSetLines };
    const { rerender } = render(<LinesEditor p={position()} {...props} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "清除" })));
    expect(onSetLines).toHaveBeenCalledWith("OPT", { stop: null, targets: [] });
    // The account read after the clear holds no lines.
    rerender(<LinesEditor p={position({ stop: null, targets: [] })} {...props} />);
    expect(screen.getByText("线已清除")).toBeTruthy();
    expect(screen.queryByLabelText("止盈 1")).toBeNull();
  });

  // Once the engine has taken a save or a clear, the editor shows the lines as the engine holds
  // them: a line drawn or dragged on the chart afterwards shows, and the next save keeps it.
  it.each([
    {
      name: "a save",
      act: () => {
        fireEvent.change(screen.getByLabelText("止损"), { target: { value: "480" } });
        fireEvent.click(save());
      },
      taken: { stop: 480 },
    },
    {
      name: "a clear",
      act: () => fireEvent.click(screen.getByRole("button", { name: "清除" })),
      taken: { stop: null, targets: [] },
    },
  ])("after $name follows the lines changed on the chart", async ({ act: press, taken }) => {
    const onSetLines = vi.fn(async () => ({ ok: true as const }));
    const props = { guard: undefined, wait: undefined, busy: false, onSetLines };
    const { rerender } = render(<LinesEditor p={position()} {...props} />);
    await act(async () => press());
    rerender(<LinesEditor p={position(taken)} {...props} />);
    // Then a stop dragged on the chart.
    rerender(<LinesEditor p={position({ ...taken, stop: 470 })} {...props} />);
    expect((screen.getByLabelText("止损") as HTMLInputElement).value).toBe("470");
    // A new stop typed and saved goes out in place of the one the chart set, as typed.
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "465" } });
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenLastCalledWith("OPT", expect.objectContaining({ stop: 465 }));
  });

  it("after a save keeps the stop dragged on the chart when a target changes", async () => {
    const onSetLines = vi.fn(async () => ({ ok: true as const }));
    const props = { guard: undefined, wait: undefined, busy: false, onSetLines };
    const { rerender } = render(<LinesEditor p={position()} {...props} />);
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "480" } });
    await act(async () => fireEvent.click(save()));
    rerender(<LinesEditor p={position({ stop: 470 })} {...props} />);
    fireEvent.click(screen.getByRole("button", { name: "全平" }));
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenLastCalledWith("OPT", {
      stop: 470,
      targets: [{ price: 520, ratio: 1 }],
    });
  });

  // The engine's lines change while the editor is open: a stop dragged on the chart, a target
  // that fired and was taken off. What the user did not touch is saved as the engine holds it now.
  it.each([
    {
      name: "a typed stop keeps a fired target off",
      now: { targets: [] },
      edit: () => fireEvent.change(screen.getByLabelText("止损"), { target: { value: "480" } }),
      want: { stop: 480, targets: [] },
    },
    {
      name: "a changed ratio keeps the stop dragged meanwhile",
      now: { stop: 495 },
      edit: () => fireEvent.click(screen.getByRole("button", { name: "全平" })),
      want: { stop: 495, targets: [{ price: 520, ratio: 1 }] },
    },
  ])("$name", async ({ now, edit, want }) => {
    const onSetLines = vi.fn(async () => ({ ok: true as const }));
    const props = { guard: undefined, wait: undefined, busy: false, onSetLines };
    const { rerender } = render(<LinesEditor p={position()} {...props} />);
    rerender(<LinesEditor p={position(now)} {...props} />);
    edit();
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenCalledWith("OPT", want);
  });

  /** The editor on a position as the page decodes it from what the engine sent. */
  const editSent = (sent: Record<string, unknown>) => {
    const read = decode(Position, { ...position(), ...sent });
    if (!read.ok) throw new Error("the position does not decode");
    const onSetLines = vi.fn(async () => ({ ok: true as const }));
    const props = { guard: undefined, wait: undefined, busy: false, onSetLines };
    render(<LinesEditor p={read.value} {...props} />);
    return onSetLines;
  };

  it("saves the targets it could not read as the engine sent them, and clears them", async () => {
    const unread = { price: "530", ratio: 0.5 };
    const onSetLines = editSent({ targets: [...position().targets!, unread] });
    fireEvent.change(screen.getByLabelText("止损"), { target: { value: "480" } });
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenLastCalledWith("OPT", {
      stop: 480,
      targets: [{ price: 520, ratio: 0.5 }, unread],
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "清除" })));
    expect(onSetLines).toHaveBeenLastCalledWith("OPT", { stop: null, targets: [] });
  });

  it("saves a stop it could not read, and did not touch, as the engine sent it", async () => {
    const onSetLines = editSent({ stop: "480" });
    fireEvent.click(screen.getByRole("button", { name: "全平" }));
    await act(async () => fireEvent.click(save()));
    expect(onSetLines).toHaveBeenCalledWith("OPT", {
      stop: "480",
      targets: [{ price: 520, ratio: 1 }],
    });
  });

  it("measures the typed stop from the entry price", () => {
    setup({ ok: true });
    expect(screen.getByText("-2.00%")).toBeTruthy();
  });
});
