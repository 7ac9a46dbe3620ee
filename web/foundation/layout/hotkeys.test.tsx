import { render } from "@testing-library/react";

import { escapeHandlers, pushEscapeHandler } from "../escape";
import { getRoute } from "../router";
import { HotkeyNavigator } from "./HotkeyNavigator";
import { hotkeyHint, installHotkeys } from "./hotkeys";
import { modalOpen } from "./modal";

let uninstall: () => void;
const navigations: unknown[] = [];
const record = (e: Event) => navigations.push((e as CustomEvent).detail);

beforeEach(() => {
  uninstall = installHotkeys();
  navigations.length = 0;
  window.addEventListener("hotkeys:navigate", record);
});
afterEach(() => {
  uninstall();
  window.removeEventListener("hotkeys:navigate", record);
  escapeHandlers.length = 0;
  document.body.innerHTML = "";
});

function press(target: Element, key: string, mods: KeyboardEventInit = {}) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });
  target.dispatchEvent(event);
  return event;
}

describe("Alt with a digit", () => {
  it.each([
    ["1", "Digit1", {}, "/"],
    ["3", "Digit3", {}, "/trade"],
    ["5", "Digit5", { shiftKey: true }, "/research"],
    // Shift and the keyboard layout change the character, not the key.
    ["!", "Digit1", { shiftKey: true }, "/"],
    ["£", "Digit3", {}, "/trade"],
    ["6", "Digit6", {}, null],
    ["0", "Digit0", {}, null],
    ["3", "Numpad3", {}, null],
    ["1", "Digit1", { ctrlKey: true }, null],
    ["1", "Digit1", { metaKey: true }, null],
  ])("Alt+%s (%s) %j", (key, code, mods, route) => {
    const event = press(document.body, key, { altKey: true, code, ...mods });
    expect(navigations).toEqual(route === null ? [] : [route]);
    expect(event.defaultPrevented).toBe(route !== null);
  });

  it("does nothing, Escape included, while a modal dialog is open", () => {
    const handler = vi.fn(() => true);
    pushEscapeHandler(handler);
    modalOpen.set(true);
    try {
      press(document.body, "3", { altKey: true, code: "Digit3" });
      press(document.body, "Escape");
    } finally {
      modalOpen.set(false);
    }
    expect(navigations).toEqual([]);
    expect(handler).not.toHaveBeenCalled();
  });

  it("does nothing without Alt", () => {
    press(document.body, "3", { code: "Digit3" });
    expect(navigations).toEqual([]);
  });

  it.each(["input", "textarea", "select"])("does nothing while typing in a %s", (tag) => {
    const field = document.body.appendChild(document.createElement(tag));
    press(field, "3", { altKey: true, code: "Digit3" });
    expect(navigations).toEqual([]);
  });

  it("does nothing in a content-editable element", () => {
    const host = document.body.appendChild(document.createElement("div"));
    host.setAttribute("contenteditable", "true");
    const inner = host.appendChild(document.createElement("span"));
    press(inner, "3", { altKey: true, code: "Digit3" });
    expect(navigations).toEqual([]);
  });
});

describe("Escape", () => {
  it("closes the newest open thing first, one per press, and is not prevented", () => {
    const closed: string[] = [];
    const open = (name: string) => {
      const remove = pushEscapeHandler(() => {
        closed.push(name);
        remove();
        return true;
      });
    };
    open("palette");
    open("list");
    expect(press(document.body, "Escape").defaultPrevented).toBe(false);
    expect(closed).toEqual(["list"]);
    press(document.body, "Escape");
    expect(closed).toEqual(["list", "palette"]);
  });

  it.each([
    ["in a field", { field: true }],
    ["with Ctrl", { ctrlKey: true }],
    ["with Alt", { altKey: true }],
    ["with Meta", { metaKey: true }],
  ])("reaches no handler %s", (_, { field, ...mods }: { field?: boolean } & KeyboardEventInit) => {
    const handler = vi.fn(() => true);
    pushEscapeHandler(handler);
    const target = field
      ? document.body.appendChild(document.createElement("input"))
      : document.body;
    press(target, "Escape", mods);
    expect(handler).not.toHaveBeenCalled();
  });
});

it("HotkeyNavigator opens the route named by the event, with a history entry", () => {
  history.replaceState(null, "", "#/");
  const view = render(<HotkeyNavigator />);
  const before = history.length;
  window.dispatchEvent(new CustomEvent("hotkeys:navigate", { detail: "/news" }));
  expect(getRoute().path).toBe("/news");
  expect(history.length).toBe(before + 1);
  window.dispatchEvent(new CustomEvent("hotkeys:navigate", { detail: 42 }));
  expect(getRoute().path).toBe("/news");
  view.unmount();
});

it.each([
  ["/", "（Alt+1）"],
  ["/research", "（Alt+5）"],
  ["/settings", ""],
])("hotkeyHint(%s)", (path, want) => {
  expect(hotkeyHint(path)).toBe(want);
});
