import { render } from "preact";

import "../../reactOnPreact";
import { escapeHandlers, pushEscapeHandler, runEscapeHandlers } from "../escape";
import { Select } from "./Select";
import { preactRoot } from "../../preactRoot.testing";

// The build runs the pages on preact/compat, which runs effects only after the next paint.
vi.mock("react", () => import("preact/compat"));
vi.mock("react/jsx-runtime", () => import("preact/jsx-runtime"));
vi.mock("react/jsx-dev-runtime", () => import("preact/jsx-runtime"));

const root = preactRoot();
afterEach(() => {
  escapeHandlers.length = 0;
});

it("hands a second Escape, pressed right after the one that closed the list, to what lies below", async () => {
  let below = 0;
  pushEscapeHandler(() => (below++, true));
  render(<Select value="a" options={[{ value: "a", label: "甲" }]} onChange={() => {}} />, root());
  root().querySelector("button")!.click();
  await Promise.resolve();
  await new Promise((done) => setTimeout(done));
  expect(root().querySelector("[role='listbox']")).not.toBeNull();

  expect(runEscapeHandlers()).toBe(true);
  // The list closes in a microtask; the next key may come before any further task.
  for (let i = 0; i < 5; i++) await Promise.resolve();
  expect(root().querySelector("[role='listbox']")).toBeNull();
  runEscapeHandlers();
  expect(below).toBe(1);
});
