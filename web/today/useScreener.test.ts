import { act, renderHook } from "@testing-library/react";

import { markFallback } from "../foundation/connection";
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
