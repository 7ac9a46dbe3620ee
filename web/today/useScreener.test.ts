import { act, renderHook } from "@testing-library/react";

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
});
