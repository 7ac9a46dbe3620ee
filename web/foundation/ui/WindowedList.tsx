import {
  Fragment,
  useCallback,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type ReactNode,
  type RefObject,
} from "react";

import { listKeys } from "../listKeys";
import {
  offsetForRow,
  rowRuns,
  rowStarts,
  visibleRows,
  type RowAlign,
  type RowRange,
} from "./windowRange";

export interface WindowedListHandle {
  /** Brings a row into view, rendering it first when it lies outside the window. */
  scrollToIndex(index: number, options?: { align?: RowAlign; behavior?: ScrollBehavior }): void;
}

export interface WindowedListProps<T> {
  items: readonly T[];
  /** Stable per item: a row's measured height stays with its key when items shift. */
  itemKey: (item: T, index: number) => string;
  /** One element per item (a `tr` when `as` is "tbody"). */
  renderItem: (item: T, index: number) => ReactNode;
  /** The height assumed for a row not measured yet, without the gap. */
  estimateSize: number;
  /** Space between rows of a div list; a table's own border spacing is measured with its rows. */
  gap?: number;
  /** How far past each edge of the window rows are still rendered, in pixels. */
  overscan?: number;
  /** "tbody" renders the rows of a table body; its spacers are rows spanning `columns` cells. */
  as?: "div" | "tbody";
  columns?: number;
  /**
   * Rows that stay mounted however far they are scrolled from the window, such as an opened row
   * holding what the user typed. The row holding focus is kept without being named here.
   */
  keepKeys?: readonly string[];
  listRef?: RefObject<WindowedListHandle | null>;
  testId?: string;
  style?: CSSProperties;
}

interface Pending {
  index: number;
  align: RowAlign;
  behavior: ScrollBehavior;
}

/** The nearest ancestor that scrolls vertically, else the document's own scroller. */
function scrollParent(el: HTMLElement): HTMLElement {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === "auto" || overflowY === "scroll") return p;
  }
  return pageScroller();
}

const pageScroller = () => (document.scrollingElement ?? document.documentElement) as HTMLElement;

/** The part of the list inside the scroller's window, in list coordinates; null while hidden. */
function band(list: HTMLElement, scroller: HTMLElement): { top: number; height: number } | null {
  const height = scroller.clientHeight;
  if (height === 0) return null;
  const viewTop =
    scroller === pageScroller() ? 0 : scroller.getBoundingClientRect().top + scroller.clientTop;
  return { top: viewTop - list.getBoundingClientRect().top, height };
}

const blockFor: Record<RowAlign, ScrollLogicalPosition> = {
  start: "start",
  center: "center",
  end: "end",
  nearest: "nearest",
};

const sameRange = (a: RowRange, b: RowRange) => a.start === b.start && a.end === b.end;

/**
 * A list that renders only the rows near its scroller's window, with spacers standing in for the
 * rest, so a reply of thousands of items costs what a screenful does. Rows stay in normal flow
 * inside whatever scrolls around the list (its own box, a card's table or the whole tab); their
 * heights are measured as they render.
 */
export function WindowedList<T>({
  items,
  itemKey,
  renderItem,
  estimateSize,
  gap = 0,
  overscan = 400,
  as = "div",
  columns = 1,
  keepKeys,
  listRef,
  testId,
  style,
}: WindowedListProps<T>) {
  const count = items.length;
  const containerRef = useRef<HTMLElement | null>(null);
  const scrollerRef = useRef<HTMLElement | null>(null);
  const sizes = useRef(new Map<string, number>());
  const [measured, remeasure] = useReducer((n: number) => n + 1, 0);
  // Until the window is known (or while it is hidden), a screenful from the top, however many
  // items arrive.
  const [range, setRange] = useState<RowRange>(() => ({
    start: 0,
    end: Math.ceil((window.innerHeight + overscan) / (estimateSize + gap)),
  }));
  const pending = useRef<Pending | null>(null);
  // The row holding focus stays mounted: unmounting it would drop the focus and what its fields
  // hold.
  const [focusKey, setFocusKey] = useState<string | null>(null);
  // What each element of the list stands for, in order: a row's index, or null for a spacer.
  const layout = useRef<(number | null)[]>([]);
  // Measuring passes since the last scroll or resize: rows whose height depends on which others
  // are shown (a table's column widths) must not keep the list re-rendering.
  const passes = useRef(0);
  const rowGap = as === "div" ? gap : 0;
  // Items sharing a key (an id the engine repeats) are keyed apart: rows sharing one are not
  // matched up on the next update, and a row of the earlier list would stay on screen.
  const keys = useMemo(() => listKeys(items.map((item, i) => itemKey(item, i))), [items, itemKey]);

  // Sizes are strides, from a row's top to the next one's, so gaps and border spacing count.
  const starts = useMemo(() => {
    void measured;
    const known = sizes.current;
    const guess = estimateSize + rowGap;
    return rowStarts(count, (i) => known.get(keys[i]!) ?? guess);
  }, [keys, count, estimateSize, rowGap, measured]);
  const latest = useRef({ starts, overscan });
  latest.current = { starts, overscan };

  const update = useCallback(() => {
    const list = containerRef.current;
    const scroller = scrollerRef.current;
    if (!list || !scroller) return;
    const view = band(list, scroller);
    if (!view) return;
    const now = latest.current;
    const next = visibleRows(now.starts, view.top, view.top + view.height, now.overscan);
    setRange((held) => (sameRange(held, next) ? held : next));
  }, []);
  const moved = useCallback(() => {
    passes.current = 0;
    update();
  }, [update]);

  // The scroller, its resizes and its scrolling; a resize of what sits above the list moves it.
  useLayoutEffect(() => {
    const list = containerRef.current;
    if (!list) return;
    const scroller = scrollParent(list);
    scrollerRef.current = scroller;
    const target: HTMLElement | Window = scroller === pageScroller() ? window : scroller;
    target.addEventListener("scroll", moved, { passive: true });
    const resizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(moved);
    resizes?.observe(scroller);
    for (const child of scroller.children) resizes?.observe(child);
    return () => {
      target.removeEventListener("scroll", moved);
      resizes?.disconnect();
    };
  }, [moved]);

  const shown: RowRange = { start: Math.min(range.start, count), end: Math.min(range.end, count) };

  // Measure what rendered; a changed height moves every row below it, so the offsets are rebuilt.
  useLayoutEffect(() => {
    const list = containerRef.current;
    const scroller = scrollerRef.current;
    if (!list || !scroller || scroller.clientHeight === 0) return;
    const rows = list.children;
    const stands = layout.current;
    const tops: number[] = [];
    const topOf = (k: number) => (tops[k] ??= rows[k]!.getBoundingClientRect().top);
    let changed = false;
    // Every row is followed by another row or a spacer, where its stride ends.
    for (let k = 0; k < rows.length - 1; k++) {
      const index = stands[k];
      const key = index == null ? undefined : keys[index];
      if (key === undefined) continue;
      const stride = topOf(k + 1) - topOf(k);
      const held = sizes.current.get(key);
      if (held === undefined || Math.abs(held - stride) > 0.5) {
        sizes.current.set(key, stride);
        changed = true;
      }
    }
    if (changed && passes.current++ < 4) {
      remeasure();
      return;
    }
    update();
    const want = pending.current;
    if (!want) return;
    const at = stands.indexOf(want.index);
    if (at >= 0) {
      pending.current = null;
      rows[at]?.scrollIntoView({
        block: blockFor[want.align],
        behavior: want.behavior,
      });
    }
  });

  useImperativeHandle(
    listRef,
    () => ({
      scrollToIndex(index, options = {}) {
        const list = containerRef.current;
        const scroller = scrollerRef.current;
        if (!list || !scroller || index < 0 || index >= latest.current.starts.length - 1) return;
        const align = options.align ?? "nearest";
        pending.current = { index, align, behavior: options.behavior ?? "auto" };
        passes.current = 0;
        const view = band(list, scroller);
        if (!view) return;
        const offset = offsetForRow(latest.current.starts, index, view.height, view.top, align);
        // Jump near the row so that it renders; the measured row is then scrolled to exactly.
        scroller.scrollTop = Math.max(0, scroller.scrollTop + offset - view.top);
        update();
        remeasure();
      },
    }),
    [update],
  );

  const keepList = keepKeys?.join("\n") ?? "";
  const kept = useMemo(() => {
    const wanted = new Set(keepList === "" ? [] : keepList.split("\n"));
    if (focusKey !== null) wanted.add(focusKey);
    const found: number[] = [];
    if (wanted.size === 0) return found;
    for (let i = 0; i < count; i++) if (wanted.has(keys[i]!)) found.push(i);
    return found;
  }, [keys, count, keepList, focusKey]);

  // Rows and spacers in one keyed array, so that a kept row joining the window stays mounted.
  const children: ReactNode[] = [];
  const stands: (number | null)[] = [];
  const spacer = (k: number, height: number) => {
    stands.push(null);
    const key = `\u0000space${k}`;
    children.push(
      as === "tbody" ? (
        <SpacerRow key={key} height={height} columns={columns} />
      ) : (
        <div key={key} aria-hidden style={{ height }} />
      ),
    );
  };
  let done = 0;
  rowRuns(shown, kept, count).forEach((run, k) => {
    spacer(k, starts[run.start]! - starts[done]!);
    for (let i = run.start; i < run.end; i++) {
      const item = items[i]!;
      const key = keys[i]!;
      stands.push(i);
      children.push(
        as === "div" ? (
          <div
            key={key}
            style={i < count - 1 && rowGap > 0 ? { paddingBottom: rowGap } : undefined}
          >
            {renderItem(item, i)}
          </div>
        ) : (
          <Fragment key={key}>{renderItem(item, i)}</Fragment>
        ),
      );
    }
    done = run.end;
  });
  spacer(-1, starts[count]! - starts[done]!);
  layout.current = stands;

  // The key of the row an element sits in, if it sits in one.
  const rowKeyOf = (target: EventTarget | null): string | null => {
    const list = containerRef.current;
    if (!list || !(target instanceof Node)) return null;
    let el: Node | null = target;
    while (el && el.parentNode !== list) el = el.parentNode;
    const index = el ? layout.current[Array.prototype.indexOf.call(list.children, el)] : null;
    return index == null ? null : (keys[index] ?? null);
  };
  const focusIn = (e: FocusEvent) => setFocusKey(rowKeyOf(e.target));
  const focusOut = (e: FocusEvent) => setFocusKey(rowKeyOf(e.relatedTarget));

  const Container = as;
  return (
    <Container
      ref={containerRef as RefObject<HTMLDivElement & HTMLTableSectionElement>}
      data-testid={testId}
      style={style}
      onFocus={focusIn}
      onBlur={focusOut}
    >
      {children}
    </Container>
  );
}

function SpacerRow({ height, columns }: { height: number; columns: number }) {
  return (
    <tr aria-hidden>
      <td colSpan={columns} style={{ height, padding: 0, border: 0, background: "transparent" }} />
    </tr>
  );
}
