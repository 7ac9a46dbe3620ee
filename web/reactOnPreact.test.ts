import { h, render } from "preact";
import { useEffect, useState } from "preact/hooks";

import "./reactOnPreact";
import { preactRoot } from "./preactRoot.testing";

// The pages are rendered by preact in the build; these run preact itself, not React.

const root = preactRoot();

/** Counts its clicks: a fresh instance starts at zero again. */
function Counter() {
  const [count, setCount] = useState(0);
  return h("button", { onClick: () => setCount(count + 1) }, String(count));
}

it("keeps the state of the element after an empty string when an element takes its place", async () => {
  const frame = (message: string) =>
    h(
      "div",
      null,
      message && h("div", { "data-testid": "message" }, message),
      h("div", { "data-testid": "grid" }, h(Counter, null)),
    );
  render(frame(""), root());
  const grid = root().querySelector('[data-testid="grid"]');
  root().querySelector("button")!.click();
  await new Promise((done) => setTimeout(done));
  expect(root().querySelector("button")!.textContent).toBe("1");

  render(frame("不在交易时段"), root());
  expect(root().querySelector('[data-testid="message"]')!.textContent).toBe("不在交易时段");
  expect(root().querySelector('[data-testid="grid"]')).toBe(grid);
  expect(root().querySelector("button")!.textContent).toBe("1");
});

it("runs passive effects in the task after their commit, without waiting for a frame", async () => {
  const seen: string[] = [];
  function Effect() {
    useEffect(() => void seen.push("effect"), []);
    return null;
  }
  render(h(Effect, null), root());
  await new Promise((done) => setTimeout(done));
  expect(seen).toEqual(["effect"]);
});
