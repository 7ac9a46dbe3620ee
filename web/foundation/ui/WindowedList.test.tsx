import { act, fireEvent, render } from "@testing-library/react";
import { createRef } from "react";

import { WindowedList, type WindowedListHandle } from "./WindowedList";

// jsdom lays nothing out, so a small block layout stands in: an element is as tall as its
// `height` style, else its `data-h`, else its children plus its bottom padding, and sits below
// its earlier siblings inside a scroller 200 px tall.
const viewHeight = 200;
let scrollTop = 0;

function heightOf(el: Element): number {
  const html = el as HTMLElement;
  if (html.style.height) return parseFloat(html.style.height);
  if (html.dataset.h) return Number(html.dataset.h);
  let sum = parseFloat(html.style.paddingBottom || "0");
  for (const child of el.children) sum += heightOf(child);
  return sum;
}

function topOf(el: Element): number {
  if ((el as HTMLElement).dataset.testid === "scroller") return 0;
  const parent = el.parentElement!;
  let top = parent.dataset.testid === "scroller" ? -scrollTop : topOf(parent);
  for (let s = el.previousElementSibling; s; s = s.previousElementSibling) top += heightOf(s);
  return top;
}

const scrolledIntoView: { row: string | undefined; block: unknown }[] = [];

beforeAll(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
    this: HTMLElement,
  ) {
    const top = topOf(this);
    return { top, bottom: top + heightOf(this), height: heightOf(this) } as DOMRect;
  });
  Element.prototype.scrollIntoView = function (this: Element, options?: unknown) {
    scrolledIntoView.push({
      row: this.querySelector("[data-row]")?.getAttribute("data-row") ?? undefined,
      block: (options as ScrollIntoViewOptions | undefined)?.block,
    });
  };
});
afterAll(() => vi.restoreAllMocks());
beforeEach(() => {
  scrollTop = 0;
  scrolledIntoView.length = 0;
});

interface Options {
  estimate?: number;
  gap?: number;
  keepKeys?: readonly string[];
}

const itemKey = (_h: number, i: number) => String(i);
// Each row holds a field of its own, as an opened row holds what the user typed.
const renderRow = (h: number, i: number) => (
  <div data-row={i} data-h={h}>
    <input aria-label={`field ${i}`} />
  </div>
);

function setup(heights: number[], options: Options = {}) {
  const handle = createRef<WindowedListHandle>();
  const list = (items: number[]) => (
    <div data-testid="scroller" style={{ overflowY: "auto" }}>
      <WindowedList
        listRef={handle}
        items={items}
        itemKey={itemKey}
        renderItem={renderRow}
        estimateSize={options.estimate ?? 20}
        gap={options.gap ?? 0}
        overscan={100}
        keepKeys={options.keepKeys}
      />
    </div>
  );
  const view = render(list(heights));
  const scroller = view.getByTestId("scroller");
  Object.defineProperty(scroller, "clientHeight", { value: viewHeight });
  Object.defineProperty(scroller, "clientTop", { value: 0 });
  Object.defineProperty(scroller, "scrollTop", {
    get: () => scrollTop,
    set: (v: number) => (scrollTop = v),
  });
  // The scroller's size is known from now on, as after the first layout.
  act(() => void fireEvent.scroll(scroller));
  const rows = () =>
    [...view.container.querySelectorAll("[data-row]")].map((r) =>
      Number(r.getAttribute("data-row")),
    );
  const scrollTo = (top: number) => {
    scrollTop = top;
    act(() => void fireEvent.scroll(scroller));
  };
  const listHeight = () => heightOf(scroller.firstElementChild!);
  const rerender = (items: number[]) => view.rerender(list(items));
  const field = (i: number) => view.getByLabelText(`field ${i}`) as HTMLInputElement;
  return { handle, rows, scrollTo, listHeight, rerender, field };
}

const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

describe("WindowedList", () => {
  it("renders the rows in and near the window, and spacers for the rest", () => {
    const list = setup(Array<number>(5000).fill(20));
    expect(list.rows()).toEqual(range(0, 15));
    expect(list.listHeight()).toBe(5000 * 20);
    list.scrollTo(50_000);
    expect(list.rows()).toEqual(range(2495, 2515));
    expect(list.listHeight()).toBe(5000 * 20);
  });

  it("leaves no row of an earlier list behind when the engine's rows share a key", () => {
    const key = (item: string) => item.split(":")[0]!;
    const list = (items: string[]) => (
      <WindowedList
        items={items}
        itemKey={key}
        renderItem={(item) => <div data-item={item}>{item}</div>}
        estimateSize={20}
      />
    );
    const view = render(list(["a:1", "a:2", "b:1"]));
    const shown = () =>
      [...view.container.querySelectorAll("[data-item]")].map((r) => r.textContent);
    expect(shown()).toEqual(["a:1", "a:2", "b:1"]);
    view.rerender(list(["b:2"]));
    expect(shown()).toEqual(["b:2"]);
  });

  it("renders every row of a list shorter than the window", () => {
    const list = setup([20, 30, 20]);
    expect(list.rows()).toEqual([0, 1, 2]);
    expect(list.listHeight()).toBe(70);
  });

  it("measures the rows it shows, gap included, and windows by their real heights", () => {
    const list = setup(Array<number>(1000).fill(42), { estimate: 20, gap: 8 });
    // 50 px strides: rows 0 to 5 meet the window and its overscan, not the 11 of 28 px guessed.
    expect(list.rows()).toEqual(range(0, 6));
  });

  it.each([
    ["start", 4000, 4000 * 20],
    ["center", 4000, 4000 * 20 + 10 - viewHeight / 2],
    ["nearest", 4000, 4000 * 20 + 20 - viewHeight],
  ] as const)("scrolls to an index far outside the window (%s)", (align, index, top) => {
    const list = setup(Array<number>(5000).fill(20));
    act(() => list.handle.current!.scrollToIndex(index, { align }));
    expect(scrollTop).toBe(top);
    expect(list.rows()).toContain(index);
    expect(scrolledIntoView).toEqual([{ row: String(index), block: align }]);
  });

  it("scrolls a row already shown straight into view", () => {
    const list = setup(Array<number>(50).fill(20));
    act(() => list.handle.current!.scrollToIndex(3, { align: "center" }));
    expect(list.rows()).toContain(3);
    expect(scrolledIntoView).toEqual([{ row: "3", block: "center" }]);
  });

  it.each([
    ["named to be kept", { keepKeys: ["3"] }, false],
    ["holding focus", {}, true],
  ] as const)("keeps a row %s mounted far outside the window", (_case, options, focused) => {
    const list = setup(Array<number>(5000).fill(20), options);
    const field = list.field(3);
    act(() => field.focus());
    field.value = "12.5";
    if (!focused) act(() => field.blur());
    list.scrollTo(50_000);
    expect(list.rows()).toEqual([3, ...range(2495, 2515)]);
    expect(list.listHeight()).toBe(5000 * 20);
    // The engine's next reply re-renders the list while the row is away.
    list.rerender(Array<number>(5000).fill(20));
    list.scrollTo(0);
    expect(list.rows()).toEqual(range(0, 15));
    expect(list.field(3)).toBe(field);
    expect(field.value).toBe("12.5");
    expect(document.activeElement === field).toBe(focused);
  });

  it("lets a row go once focus has left it", () => {
    const list = setup(Array<number>(5000).fill(20));
    act(() => list.field(3).focus());
    act(() => list.field(4).focus());
    list.scrollTo(50_000);
    expect(list.rows()).toEqual([4, ...range(2495, 2515)]);
    act(() => list.field(4).blur());
    expect(list.rows()).toEqual(range(2495, 2515));
  });
});
