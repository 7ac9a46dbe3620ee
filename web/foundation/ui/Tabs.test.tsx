import { fireEvent, render, screen } from "@testing-library/react";

import { Tabs } from "./Tabs";

describe("Tabs", () => {
  it.each(["solid", "plain"] as const)(
    "%s: reports every click, the selected tab's too",
    (variant) => {
      const onChange = vi.fn();
      const items = [
        { value: "pnl", label: "浮盈" },
        { value: "pct", label: "幅度" },
      ];
      render(<Tabs items={items} value="pnl" onChange={onChange} variant={variant} />);

      fireEvent.click(screen.getByRole("tab", { name: "浮盈" }));
      fireEvent.click(screen.getByRole("tab", { name: "幅度" }));
      expect(onChange.mock.calls).toEqual([["pnl"], ["pct"]]);
    },
  );
});
