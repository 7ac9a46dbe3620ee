import { fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";

import { useCloseOnPressOutside } from "./pressOutside";

function Popup() {
  const [open, setOpen] = useState(true);
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  useCloseOnPressOutside(open, setOpen, button, panel);
  return (
    <div>
      <button ref={button} type="button">
        toggle
      </button>
      {open && (
        <div ref={panel}>
          <span>inside</span>
        </div>
      )}
      <p>elsewhere</p>
    </div>
  );
}

describe("useCloseOnPressOutside", () => {
  it.each(["toggle", "inside"])("stays open on a press on %s", (text) => {
    render(<Popup />);
    fireEvent.mouseDown(screen.getByText(text));
    expect(screen.getByText("inside")).toBeTruthy();
  });

  it("closes on a press anywhere else", () => {
    render(<Popup />);
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(screen.queryByText("inside")).toBeNull();
  });
});
