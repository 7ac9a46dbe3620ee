import { fireEvent, render, screen } from "@testing-library/react";

import { palette } from "../palette";
import { getRoute } from "../router";
import { modalOpen } from "./modal";
import { TopBar, isPaletteKey, paletteKeySign } from "./TopBar";

beforeEach(() => {
  vi.stubGlobal("fetch", () => new Promise(() => undefined));
  history.replaceState(null, "", "#/");
});
afterEach(() => {
  palette.close();
  vi.unstubAllGlobals();
});

it.each([
  ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", "⌘"],
  ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36", "Ctrl"],
  ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Ctrl"],
])("paletteKeySign for %s", (agent, sign) => {
  expect(paletteKeySign(agent)).toBe(sign);
});

it.each([
  [{ ctrlKey: true, metaKey: false, key: "k" }, true],
  [{ ctrlKey: false, metaKey: true, key: "K" }, true],
  [{ ctrlKey: false, metaKey: false, key: "k" }, false],
  [{ ctrlKey: true, metaKey: false, key: "j" }, false],
])("isPaletteKey %j", (event, want) => {
  expect(isPaletteKey(event)).toBe(want);
});

describe("quick question", () => {
  const field = () => screen.getByTestId("topbar.question") as HTMLInputElement;

  it("hands a trimmed question to the AI page and empties the field", () => {
    render(<TopBar title="今日" />);
    fireEvent.change(field(), { target: { value: "  原油 & 黄金?  " } });
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(getRoute().path).toBe("/ai");
    expect(getRoute().query.get("q")).toBe("原油 & 黄金?");
    expect(field().value).toBe("");
  });

  it.each([
    ["a blank field", "   ", {}],
    ["an input-method composition", "原油", { isComposing: true }],
    ["the key that ends a composition", "原油", { keyCode: 229 }],
  ])("ignores Enter on %s", (_, text, composing) => {
    render(<TopBar title="今日" />);
    fireEvent.change(field(), { target: { value: text } });
    fireEvent.keyDown(field(), { key: "Enter", ...composing });
    expect(getRoute().path).toBe("/");
  });

  it("empties the field and lets go of the focus on Escape", () => {
    render(<TopBar title="今日" />);
    field().focus();
    fireEvent.change(field(), { target: { value: "x" } });
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(field().value).toBe("");
    expect(document.activeElement).not.toBe(field());
  });

  it("opens the palette with Ctrl+K while typing in it, only while mounted", () => {
    const view = render(<TopBar title="今日" />);
    fireEvent.keyDown(field(), { key: "k", ctrlKey: true });
    expect(palette.isOpen()).toBe(true);
    palette.close();
    view.unmount();
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    expect(palette.isOpen()).toBe(false);
  });

  it("leaves the palette shut while a modal dialog is open", () => {
    render(<TopBar title="今日" />);
    modalOpen.set(true);
    try {
      fireEvent.keyDown(field(), { key: "k", ctrlKey: true });
    } finally {
      modalOpen.set(false);
    }
    expect(palette.isOpen()).toBe(false);
  });
});
