import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";

import { escapeHandlers, pushEscapeHandler, runEscapeHandlers } from "../escape";
import { Select, type SelectOption } from "./Select";

const options: SelectOption[] = [
  { value: "", label: "全部规则" },
  { value: "breakout", label: "breakout", hint: "12" },
  { value: "pullback", label: "pullback" },
];

function Harness({ initial, onChange }: { initial: string; onChange?: (v: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <div>
      <Select
        value={value}
        options={options}
        onChange={(v) => {
          setValue(v);
          onChange?.(v);
        }}
      />
      <p>elsewhere</p>
    </div>
  );
}

const trigger = () => screen.getByRole("button");
const list = () => screen.queryByRole("listbox");

afterEach(() => {
  escapeHandlers.length = 0;
});

describe("Select", () => {
  it("shows the chosen option's label, or a dash when no option matches", () => {
    const { unmount } = render(<Harness initial="breakout" />);
    expect(trigger().textContent).toBe("breakout");
    unmount();
    render(<Harness initial="gone" />);
    expect(trigger().textContent).toBe("—");
  });

  it("chooses an option, reports it and closes", () => {
    const onChange = vi.fn();
    render(<Harness initial="" onChange={onChange} />);
    fireEvent.click(trigger());
    fireEvent.click(screen.getByRole("option", { name: /pullback/ }));

    expect(onChange).toHaveBeenCalledWith("pullback");
    expect(list()).toBeNull();
    expect(trigger().textContent).toBe("pullback");
  });

  it("toggles with its button", () => {
    render(<Harness initial="" />);
    fireEvent.click(trigger());
    expect(list()).not.toBeNull();
    fireEvent.click(trigger());
    expect(list()).toBeNull();
  });

  it("closes on a press outside, not on a press inside", () => {
    render(<Harness initial="" />);
    fireEvent.click(trigger());
    fireEvent.mouseDown(screen.getByRole("option", { name: /breakout/ }));
    expect(list()).not.toBeNull();

    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(list()).toBeNull();
    expect(escapeHandlers).toHaveLength(0);
  });

  it("closes on Escape before any older handler hears it, then lets it through", () => {
    const older = vi.fn(() => true);
    pushEscapeHandler(older);
    render(<Harness initial="" />);
    fireEvent.click(trigger());

    // What the window's key listener does on Escape.
    const pressEscape = () => {
      let consumed = false;
      act(() => {
        consumed = runEscapeHandlers();
      });
      return consumed;
    };

    expect(pressEscape()).toBe(true);
    expect(list()).toBeNull();
    expect(older).not.toHaveBeenCalled();

    pressEscape();
    expect(older).toHaveBeenCalledOnce();
  });

  it("leaves no Escape handler behind when unmounted while open", () => {
    const { unmount } = render(<Harness initial="" />);
    fireEvent.click(trigger());
    expect(escapeHandlers).toHaveLength(1);
    unmount();
    expect(escapeHandlers).toHaveLength(0);
  });

  it("lists exactly the options given when a list repeats a value", () => {
    const select = (values: string[]) => (
      <Select value="" options={values.map((v) => ({ value: v, label: v }))} onChange={() => {}} />
    );
    const { rerender } = render(select(["a", "b", "b"]));
    fireEvent.click(trigger());
    rerender(select(["c"]));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["c"]);
  });
});
