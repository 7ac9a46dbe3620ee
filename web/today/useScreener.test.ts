import { act, renderHook } from "@testing-library/react";

import { forgetSamples, markFallback, markSample, samplesShown } from "../foundation/connection";
import type { ScreenRow } from "../foundation/records";
import { useScreener } from "./useScreener";

const api = vi.hoisted(() => ({ screen: vi.fn() }));
vi.mock("../foundation/api", () => ({ api }));

const row = (symbol: string) => ({ symbol, name: symbol, reason: "" }) as unknown as ScreenRow;

describe("useScreener", () => {
  it("drops the previous filter's rows and basis on a switch until the new reply arrives", async () => {
    let answerMomentum: (reply: unknown) => void = () => {};
    api.screen.mockImplementation((id: string) =>
      id === "focussed"
        ? Promise.resolve({ filter_id: id, rows: [row("a"), row("b")], basis: "monitored" })
        : new Promise((done) => (answerMomentum = done)),
    );
    const { result } = renderHook(() => useScreener());
    await act(async () => {});
    expect(result.current.state.rows).toHaveLength(2);

    act(() => result.current.select("momentum"));
    expect(result.current.state).toMatchObject({
      active: "momentum",
      rows: [],
      basis: null,
      loading: true,
    });

    await act(async () => answerMomentum({ filter_id: "momentum", rows: [row("c")] }));
    expect(result.current.state.rows.map((r) => r.symbol)).toEqual(["c"]);
    expect(result.current.state.loading).toBe(false);
  });

  it("keeps a filter's rows through a failed read once the engine has answered, marked stale", async () => {
    const down = { kind: "down", message: "Failed to fetch", status: null } as const;
    const sampleRows = (id: string) =>
      markFallback({ filter_id: id, rows: [row("sample")], basis: "monitored" }, down);
    api.screen
      .mockResolvedValueOnce({ filter_id: "focussed", rows: [row("real")] })
      .mockImplementation((id: string) => Promise.resolve(sampleRows(id)));
    const { result } = renderHook(() => useScreener());
    await act(async () => {});
    expect(result.current.state.rows.map((r) => r.symbol)).toEqual(["real"]);

    // Never answered: the momentum tab shows the stand-in as it is.
    await act(async () => result.current.select("momentum"));
    expect(result.current.state.rows.map((r) => r.symbol)).toEqual(["sample"]);

    await act(async () => result.current.select("focussed"));
    expect(result.current.state.rows.map((r) => r.symbol)).toEqual(["real"]);
    expect(result.current.state).toMatchObject({ basis: null, staleAt: expect.any(Number) });

    // The full list keeps its own last answer the same way.
    api.screen.mockResolvedValueOnce({ filter_id: "focussed", rows: [row("all")] });
    await act(async () => result.current.openFull());
    act(() => result.current.closeFull());
    await act(async () => result.current.openFull());
    expect(result.current.full?.rows.map((r) => r.symbol)).toEqual(["all"]);
    expect(result.current.full).toMatchObject({ loading: false, staleAt: expect.any(Number) });
  });
});

describe("useScreener and the sample data on screen", () => {
  const down = { kind: "down", message: "Failed to fetch", status: null } as const;
  const sample = (key: string) =>
    markSample(markFallback({ filter_id: key, rows: [row("sample")] }, down), `/screen/${key}`);
  let answerLate = () => {};
  beforeEach(() => {
    forgetSamples();
    // "momentum" and every full list answer sample rows; "late" answers them only when told to.
    api.screen.mockImplementation((id: string, options?: { full?: boolean }) => {
      if (options?.full) return Promise.resolve(sample(`${id}/full`));
      if (id === "momentum") return Promise.resolve(sample(id));
      if (id === "late") return new Promise((done) => (answerLate = () => done(sample(id))));
      return Promise.resolve({ filter_id: id, rows: [row("real")] });
    });
  });

  type Step = (screener: ReturnType<typeof useScreener>) => void;
  it.each<[string, Step[], boolean]>([
    ["a sample on screen is named", [(s) => s.select("momentum")], true],
    [
      "a filter left with its sample is not",
      [(s) => s.select("momentum"), (s) => s.select("focussed")],
      false,
    ],
    [
      "a sample answering a filter already left is not",
      [(s) => s.select("late"), (s) => s.select("focussed"), () => answerLate()],
      false,
    ],
    ["a full list of samples on screen is named", [(s) => s.openFull()], true],
    ["a full list of samples closed is not", [(s) => s.openFull(), (s) => s.closeFull()], false],
    [
      "a full list closed before its samples came is not",
      [
        (s) => {
          s.openFull();
          s.closeFull();
        },
      ],
      false,
    ],
  ])("%s", async (_, steps, shown) => {
    const { result } = renderHook(() => useScreener());
    await act(async () => {});
    for (const step of steps) await act(async () => step(result.current));
    await act(async () => {});
    expect(samplesShown.get()).toBe(shown);
  });
});
