import { render } from "@testing-library/react";

import { escapeHandlers, isEditableTarget, pushEscapeHandler, runEscapeHandlers } from "./escape";

afterEach(() => {
  escapeHandlers.length = 0;
});

describe("escape stack", () => {
  it("asks the newest handler first and stops at the first that consumes the key", () => {
    const asked: string[] = [];
    const handler = (name: string, consumes: boolean) => () => {
      asked.push(name);
      return consumes;
    };
    pushEscapeHandler(handler("palette", true));
    pushEscapeHandler(handler("menu", true));
    pushEscapeHandler(handler("passive", false));

    expect(runEscapeHandlers()).toBe(true);
    expect(asked).toEqual(["passive", "menu"]);
  });

  it("reports an unconsumed key when no handler takes it", () => {
    pushEscapeHandler(() => false);
    expect(runEscapeHandlers()).toBe(false);
    expect(runEscapeHandlers()).toBe(false);
  });

  it("removes only the last occurrence of the handler, once", () => {
    const a = () => true;
    const b = () => true;
    pushEscapeHandler(a);
    pushEscapeHandler(b);
    const removeA = pushEscapeHandler(a);

    removeA();
    expect(escapeHandlers).toEqual([a, b]);
    removeA();
    expect(escapeHandlers).toEqual([b]);
    removeA();
    expect(escapeHandlers).toEqual([b]);
  });

  it("lets a handler remove itself while it runs", () => {
    const older = vi.fn(() => true);
    pushEscapeHandler(older);
    const remove = pushEscapeHandler(() => {
      remove();
      return true;
    });

    expect(runEscapeHandlers()).toBe(true);
    expect(older).not.toHaveBeenCalled();
    expect(runEscapeHandlers()).toBe(true);
    expect(older).toHaveBeenCalledOnce();
  });
});

function Fields() {
  return (
    <>
      <input id="input" />
      <textarea id="textarea" />
      <select id="select" />
      <button id="button" />
      <div id="plain">
        <span id="inPlain" />
      </div>
      <div contentEditable suppressContentEditableWarning>
        <b id="inEditable" />
        <p contentEditable={false}>
          <i id="inReadOnly" />
        </p>
      </div>
    </>
  );
}

describe("isEditableTarget", () => {
  it.each([
    ["input", true],
    ["textarea", true],
    ["select", true],
    ["inEditable", true],
    ["button", false],
    ["plain", false],
    ["inPlain", false],
    ["inReadOnly", false],
  ])("%s → %s", (id, want) => {
    render(<Fields />);
    expect(isEditableTarget({ target: document.getElementById(id) })).toBe(want);
  });

  it("is false for a key event on the window", () => {
    expect(isEditableTarget({ target: window })).toBe(false);
  });
});
