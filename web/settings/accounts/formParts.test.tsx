import { fireEvent, render, screen } from "@testing-library/react";

import { SwitchRow } from "./formParts";

const red = "rgba(245, 71, 92, 0.35)";

describe("SwitchRow", () => {
  it.each([
    [true, true, true],
    [true, false, false],
    [false, true, false],
  ])("danger=%s on=%s has a red border: %s", (danger, on, wantRed) => {
    render(<SwitchRow label="停用这个账号" hint="" on={on} danger={danger} onChange={vi.fn()} />);
    expect(screen.getByTestId("switchRow").style.border.includes(red)).toBe(wantRed);
  });

  it.each(["停用这个账号", "只挡住登录"])("a click on %j flips the switch", (text) => {
    const onChange = vi.fn();
    render(<SwitchRow label="停用这个账号" hint="只挡住登录" on={false} onChange={onChange} />);
    fireEvent.click(screen.getByText(text));
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenCalledWith(true);
  });
});
