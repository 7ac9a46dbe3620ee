// Long lists render only the rows near their window: to see every row a test scrolls through.
import type { Locator } from "playwright-core";

export interface Walk {
  /** Every key shown, in the order first seen from top to bottom. */
  keys: string[];
  /** Keys shown more than once in a single window. */
  doubled: string[];
  /** The most rows in the page at one time. */
  mostRows: number;
}

/**
 * Scrolls the scroller around `inside` (or `inside` itself when it scrolls) from the top to the
 * end, a window at a time, reading attribute `attr` of each row matching `rows` in each window.
 */
export async function walkRows(inside: Locator, rows: string, attr: string): Promise<Walk> {
  const windows = await inside.evaluate(
    async (el, [rows, attr]) => {
      let scroller: HTMLElement | null = el as HTMLElement;
      while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY))
        scroller = scroller.parentElement;
      const box = scroller ?? document.documentElement;
      const frames = () =>
        new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const seen: string[][] = [];
      box.scrollTop = 0;
      await frames();
      for (;;) {
        seen.push([...document.querySelectorAll(rows!)].map((r) => r.getAttribute(attr!) ?? ""));
        const before = box.scrollTop;
        box.scrollTop = before + Math.max(1, box.clientHeight - 40);
        await frames();
        if (box.scrollTop <= before) break;
      }
      return seen;
    },
    [rows, attr],
  );
  const keys: string[] = [];
  const known = new Set<string>();
  const doubled: string[] = [];
  for (const shown of windows) {
    const here = new Set<string>();
    for (const k of shown) {
      if (here.has(k)) doubled.push(k);
      here.add(k);
      if (!known.has(k)) keys.push(k);
      known.add(k);
    }
  }
  return { keys, doubled, mostRows: Math.max(0, ...windows.map((w) => w.length)) };
}

/** Scrolls the scroller around `inside` to its end, or with `toStart` back to its top. */
export function scrollToEnd(inside: Locator, toStart = false): Promise<void> {
  return inside.evaluate((el, toStart) => {
    let scroller: HTMLElement | null = el as HTMLElement;
    while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY))
      scroller = scroller.parentElement;
    const box = scroller ?? document.documentElement;
    box.scrollTop = toStart ? 0 : box.scrollHeight;
  }, toStart);
}
