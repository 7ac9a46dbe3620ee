import { render, screen } from "@testing-library/react";

import { EnginePill } from "./EnginePill";

it.each([
  [null, "只读模式"],
  [true, "双引擎在线"],
  [false, "有异常"],
])("healthy %j reads %s", (healthy, text) => {
  render(<EnginePill healthy={healthy} />);
  expect(screen.getByTestId("topbar.engine").textContent).toBe(text);
});

it("gives no verdict for a live engine that does not say whether it is healthy", () => {
  render(<EnginePill healthy={undefined} />);
  expect(screen.queryByTestId("topbar.engine")).toBeNull();
});
