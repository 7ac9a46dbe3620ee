import { act, render, renderHook, screen } from "@testing-library/react";

import type {
  AshareKlineReply,
  AshareSector,
  AshareSectorsReply,
  AshareStocksReply,
  DailyBar,
} from "../../foundation/replies";
import { AshareSectorDetail } from "./AshareSectorDetail";
import { AshareSectorList } from "./AshareSectorList";
import { useAshareSectors, type AshareSectorsState } from "./useAshareSectors";

const api = vi.hoisted(() => ({
  ashareSectors: vi.fn(),
  ashareKline: vi.fn(),
  ashareStocks: vi.fn(),
}));
vi.mock("../../foundation/api", () => ({ api }));

globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

let visibility: DocumentVisibilityState = "visible";
Object.defineProperty(document, "visibilityState", { get: () => visibility });

const sector = (code: string, name = code): AshareSector => ({
  code,
  name,
  chg: 1,
  main_in: 1e8,
  up: 10,
  down: 5,
  price: 1234.5,
  ts: 0,
});

const list = (...codes: string[]): AshareSectorsReply => ({
  ok: true,
  total: codes.length,
  as_of: 0,
  sectors: codes.map((c) => sector(c)),
});

const bars = (n: number): DailyBar[] =>
  Array.from({ length: n }, (_, i) => ({ d: `2026-01-${i + 1}`, o: 1, h: 2, l: 0.5, c: 1.5 }));

const kline = (over: Partial<AshareKlineReply> = {}): AshareKlineReply => ({
  ok: true,
  name: "板块",
  bars: bars(30),
  source: "东财",
  as_of: 0,
  ...over,
});

const stocks = (over: Partial<AshareStocksReply> = {}): AshareStocksReply => ({
  ok: true,
  total: 1,
  stocks: [{ code: "600000", name: "浦发银行", price: 10, chg: 1, main_in: 1e6 }],
  source: "东财",
  ...over,
});

/** A promise per call, released by the test. */
function held<T>(fn: ReturnType<typeof vi.fn>) {
  const pending: ((value: T) => void)[] = [];
  fn.mockImplementation(() => new Promise<T>((done) => pending.push(done)));
  return pending;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  visibility = "visible";
});
afterEach(() => vi.useRealTimers());

describe("A-share sector list", () => {
  it("drops a late reply to the earlier kind", async () => {
    const pending = held<AshareSectorsReply>(api.ashareSectors);
    const hook = renderHook(() => useAshareSectors());
    act(() => hook.result.current.setKind("concept"));
    await act(async () => pending[1]!(list("BK1")));
    await act(async () => pending[0]!(list("BK0")));
    expect(hook.result.current.reply?.sectors?.[0]?.code).toBe("BK1");
    expect(api.ashareSectors.mock.calls.map((c) => c[0])).toEqual(["industry", "concept"]);
  });

  it("polls only while the window is visible, and follows a vanished selection", async () => {
    api.ashareSectors.mockResolvedValueOnce(list("A", "B")).mockResolvedValue(list("C"));
    const hook = renderHook(() => useAshareSectors());
    await act(async () => {});
    act(() => hook.result.current.setSelected("B"));
    expect(hook.result.current.current?.code).toBe("B");

    visibility = "hidden";
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(api.ashareSectors).toHaveBeenCalledTimes(1);
    visibility = "visible";
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(api.ashareSectors).toHaveBeenCalledTimes(2);
    expect(hook.result.current.selected).toBe("C");
  });

  it.each<[string, AshareSectorsReply | null]>([
    ["not answered", null],
    ["refused by the provider", { ok: false, total: 0, as_of: 0, error: "东财限流" }],
  ])(
    "keeps the list through a poll %s, marked stale, but not for the other kind",
    async (_n, failed) => {
      api.ashareSectors.mockResolvedValueOnce(list("A", "B")).mockResolvedValue(failed);
      const hook = renderHook(() => useAshareSectors());
      await act(async () => {});
      act(() => hook.result.current.setSelected("B"));

      await act(async () => vi.advanceTimersByTime(60_000));
      expect(api.ashareSectors).toHaveBeenCalledTimes(2);
      expect(hook.result.current.rows.map((r) => r.code)).toEqual(["A", "B"]);
      expect(hook.result.current.selected).toBe("B");
      expect(hook.result.current.staleAt).toEqual(expect.any(Number));

      // The industry list is no stand-in for the concept list that failed.
      act(() => hook.result.current.setKind("concept"));
      await act(async () => {});
      expect(hook.result.current.reply).toBe(failed);
      expect(hook.result.current.staleAt).toBeNull();
    },
  );
});

it("shows only the new list's sectors when codes repeat", () => {
  const state = (rows: AshareSector[]) =>
    ({
      kind: "industry",
      reply: { ...list(), sectors: rows },
      loading: false,
      rows,
      selected: "",
      search: "",
      sort: "chg",
      setKind: () => {},
      setSelected: () => {},
      setSearch: () => {},
      setSort: () => {},
    }) as unknown as AshareSectorsState;
  const names = () =>
    screen
      .getAllByTestId("ashare.row")
      .map((row) => row.firstElementChild?.firstElementChild?.textContent);
  const view = render(
    <AshareSectorList
      state={state([sector("1", "甲一"), sector("1", "甲二"), sector("2", "甲三")])}
    />,
  );
  expect(names()).toEqual(["甲一", "甲二", "甲三"]);
  const next = [sector("2", "乙一"), sector("1", "乙二"), sector("3", "乙三"), sector("1", "乙四")];
  view.rerender(<AshareSectorList state={state(next)} />);
  expect(names()).toEqual(["乙一", "乙二", "乙三", "乙四"]);
});

describe("A-share sector detail", () => {
  it("shows the provider's error, and a later successful poll replaces it", async () => {
    api.ashareKline
      .mockResolvedValueOnce(kline({ ok: false, error: "限流" }))
      .mockResolvedValue(kline());
    api.ashareStocks.mockResolvedValue(stocks());
    render(<AshareSectorDetail sector={sector("BK1", "银行")} />);
    await act(async () => {});
    expect(screen.getByTestId("ashare.error").textContent).toContain("限流");
    expect(api.ashareKline).toHaveBeenCalledWith("BK1", "101", 250);
    expect(api.ashareStocks).toHaveBeenCalledWith("BK1", 100);

    await act(async () => vi.advanceTimersByTime(60_000));
    expect(screen.queryByTestId("ashare.error")).toBeNull();
    expect(screen.getByText("浦发银行")).toBeTruthy();
  });

  it.each<[string, AshareKlineReply | null]>([
    ["refused", kline({ ok: false, error: "限流" })],
    ["not answered", null],
  ])("shows a period read that was %s, and lets the user pick again", async (_name, failed) => {
    api.ashareKline
      .mockResolvedValueOnce(kline())
      .mockResolvedValueOnce(failed)
      .mockResolvedValue(kline({ bars: bars(14) }));
    api.ashareStocks.mockResolvedValue(stocks());
    render(<AshareSectorDetail sector={sector("BK1")} />);
    await act(async () => {});
    const period = (label: string) => screen.getByRole("button", { name: label });

    await act(async () => period("5 分").click());
    expect(screen.getByTestId("ashare.error").textContent).toContain(failed?.error ?? "取数失败");
    expect(screen.queryByText("还没有 K 线数据")).toBeNull();

    // The same period again asks again.
    await act(async () => period("5 分").click());
    expect(screen.queryByTestId("ashare.error")).toBeNull();
    expect(screen.getByText("这个周期的数据不足 20 根，画不出形态")).toBeTruthy();
    await act(async () => period("日").click());
    expect(api.ashareKline.mock.calls.map((c) => c[1])).toEqual(["101", "5", "5", "101"]);
  });

  it.each<[string, AshareKlineReply | null, AshareStocksReply | null]>([
    ["refused", kline({ ok: false, error: "限流" }), stocks({ ok: false, error: "限流" })],
    ["not answered", null, null],
    ["refused for the chart alone", kline({ ok: false, error: "限流" }), stocks()],
  ])("keeps the chart shown when asking again for its period is %s", async (_n, k, s) => {
    api.ashareKline.mockResolvedValueOnce(kline()).mockResolvedValue(k);
    api.ashareStocks.mockResolvedValueOnce(stocks()).mockResolvedValue(s);
    render(<AshareSectorDetail sector={sector("BK1")} />);
    await act(async () => {});
    expect(screen.getByTestId("kline.svg")).toBeTruthy();

    await act(async () => screen.getByRole("button", { name: "日" }).click());
    expect(api.ashareKline.mock.calls.map((c) => c[1])).toEqual(["101", "101"]);
    expect(screen.queryByTestId("ashare.error")).toBeNull();
    expect(screen.getByTestId("kline.svg")).toBeTruthy();
    expect(screen.getByText("浦发银行")).toBeTruthy();
    expect(screen.queryByText("取数中…")).toBeNull();
  });

  it("keeps what is shown when a poll fails, and skips polls while hidden", async () => {
    api.ashareKline.mockResolvedValueOnce(kline({ stale: true })).mockResolvedValue(null);
    api.ashareStocks.mockResolvedValueOnce(stocks()).mockResolvedValue({ ...stocks(), ok: false });
    render(<AshareSectorDetail sector={sector("BK1")} />);
    await act(async () => {});
    expect(screen.getByTestId("ashare.stale")).toBeTruthy();

    visibility = "hidden";
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(api.ashareKline).toHaveBeenCalledTimes(1);
    visibility = "visible";
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(api.ashareKline).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId("ashare.stale")).toBeTruthy();
    expect(screen.getByText("浦发银行")).toBeTruthy();
  });

  it("shows only the new sector's constituents when codes repeat", async () => {
    const stock = (code: string, name: string) => ({ code, name, price: 1, chg: 1, main_in: 1 });
    api.ashareKline.mockResolvedValue(kline());
    api.ashareStocks
      .mockResolvedValueOnce(
        stocks({ stocks: [stock("1", "甲一"), stock("1", "甲二"), stock("2", "甲三")] }),
      )
      .mockResolvedValue(
        stocks({
          stocks: [stock("2", "乙一"), stock("1", "乙二"), stock("3", "乙三"), stock("1", "乙四")],
        }),
      );
    const view = render(<AshareSectorDetail sector={sector("BK1")} />);
    await act(async () => {});
    const names = () =>
      [...screen.getByTestId("ashare.stocks").children]
        .slice(1)
        .map((row) => row.children[1]?.textContent);
    expect(names()).toEqual(["甲一", "甲二", "甲三"]);
    view.rerender(<AshareSectorDetail sector={sector("BK2")} />);
    await act(async () => {});
    expect(names()).toEqual(["乙一", "乙二", "乙三", "乙四"]);
  });

  it("counts the constituents it lists when the engine sends no total", async () => {
    api.ashareKline.mockResolvedValue(kline());
    api.ashareStocks.mockResolvedValue(stocks({ total: null }));
    render(<AshareSectorDetail sector={sector("BK1")} />);
    await act(async () => {});
    expect(screen.getByTestId("ashare.stocks").firstElementChild?.textContent).toBe(
      "成分股 1 只 · 按涨跌排",
    );
  });

  it.each<[string, DailyBar[], string]>([
    ["no bars", [], "还没有 K 线数据"],
    ["fourteen bars", bars(14), "这个周期的数据不足 20 根，画不出形态"],
  ])("says so with %s", async (_name, list, text) => {
    api.ashareKline.mockResolvedValue(kline({ bars: list }));
    api.ashareStocks.mockResolvedValue(stocks());
    render(<AshareSectorDetail sector={sector("BK1")} />);
    await act(async () => {});
    expect(screen.getByText(text)).toBeTruthy();
  });
});
