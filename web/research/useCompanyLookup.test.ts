import { act, renderHook } from "@testing-library/react";

import type { CompanyLookup } from "../foundation/replies";
import type { ResearchMode } from "./researchModes";
import { useCompanyLookup } from "./useCompanyLookup";

const api = vi.hoisted(() => ({ resolveFinancials: vi.fn() }));
vi.mock("../foundation/api", () => ({ api }));

const known = (query: string) => ({ query, ok: true, name: query, code: "600000" });

/** Replies the test releases by hand, in any order. */
function heldReplies() {
  const pending: { terms: string[]; done: (r: CompanyLookup) => void }[] = [];
  api.resolveFinancials.mockImplementation(
    (terms: string[]) => new Promise<CompanyLookup>((done) => pending.push({ terms, done })),
  );
  return pending;
}

beforeEach(() => {
  vi.useFakeTimers();
  api.resolveFinancials.mockReset();
});
afterEach(() => vi.useRealTimers());

function setup(text = "", mode: ResearchMode = "report") {
  return renderHook(({ text, mode }) => useCompanyLookup(text, mode), {
    initialProps: { text, mode },
  });
}

describe("company lookup", () => {
  it("asks once, 350 ms after the last keystroke, resolving from the first", async () => {
    const pending = heldReplies();
    const hook = setup();
    for (const text of ["茅", "茅台", "茅台 五粮液"]) {
      hook.rerender({ text, mode: "report" });
      act(() => vi.advanceTimersByTime(200));
    }
    expect(hook.result.current.resolving).toBe(true);
    expect(api.resolveFinancials).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(150));
    expect(pending.map((p) => p.terms)).toEqual([["茅台", "五粮液"]]);
    await act(async () => pending[0]!.done({ items: [known("茅台"), known("五粮液")] }));
    expect(hook.result.current).toEqual({
      items: [known("茅台"), known("五粮液")],
      resolving: false,
    });
  });

  it("drops a slow reply to an earlier text", async () => {
    const pending = heldReplies();
    const hook = setup("甲");
    act(() => vi.advanceTimersByTime(350));
    hook.rerender({ text: "乙", mode: "report" });
    act(() => vi.advanceTimersByTime(350));
    await act(async () => pending[1]!.done({ items: [known("乙")] }));
    await act(async () => pending[0]!.done({ items: [known("甲")] }));
    expect(hook.result.current.items).toEqual([known("乙")]);
  });

  it("clears the chips when leaving report mode, even with a reply on its way", async () => {
    const pending = heldReplies();
    const hook = setup("甲");
    act(() => vi.advanceTimersByTime(350));
    hook.rerender({ text: "甲", mode: "quick" });
    await act(async () => pending[0]!.done({ items: [known("甲")] }));
    expect(hook.result.current).toEqual({ items: [], resolving: false });

    hook.rerender({ text: "甲", mode: "report" });
    act(() => vi.advanceTimersByTime(350));
    expect(api.resolveFinancials).toHaveBeenCalledTimes(2);
  });

  it.each([" ，、 ", "   "])("looks nothing up for %j", (text) => {
    const hook = setup(text);
    act(() => vi.advanceTimersByTime(1000));
    expect(api.resolveFinancials).not.toHaveBeenCalled();
    expect(hook.result.current.resolving).toBe(false);
  });
});
