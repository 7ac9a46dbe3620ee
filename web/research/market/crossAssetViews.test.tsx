import { act, fireEvent, render, screen, within } from "@testing-library/react";

import type { MacroBoard } from "../../foundation/replies";
import { asset } from "./macroFixture";
import { MarketStructure } from "./MarketStructure";

const api = vi.hoisted(() => ({
  macro: vi.fn(),
  sectors: vi.fn(),
  spreads: vi.fn(),
  macroBars: vi.fn(),
  ashareSectors: vi.fn(),
}));
vi.mock("../../foundation/api", () => ({ api }));

globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

// Board order differs from class order, and WTI sits in a group outside the rail's ten.
const board: MacroBoard = {
  assets: [
    asset("WTI", "大宗", { name: "WTI 原油", chg20: 30 }),
    asset("XAU", "贵金属", { name: "黄金", chg20: 5 }),
    asset("SPX", "权益", { name: "标普500", chg20: -2 }),
  ],
  missing: [],
  asof: "2026-12-16",
};

beforeEach(() => {
  vi.clearAllMocks();
  api.macro.mockResolvedValue(board);
  api.sectors.mockResolvedValue(null);
  api.spreads.mockResolvedValue(null);
  api.macroBars.mockResolvedValue(null);
  api.ashareSectors.mockResolvedValue(null);
});

const rowNames = (rows: HTMLElement[]) => rows.map((r) => r.querySelector("td")!.textContent);

describe("the cross-asset views read every asset of the board, in board order", () => {
  it.each<[string, string, () => string[], string[]]>([
    [
      "matrix rows",
      "跨类强弱",
      () => rowNames(screen.getAllByTestId("market.matrixRow")) as string[],
      ["WTI 原油", "黄金", "标普500"],
    ],
    [
      "matrix leader",
      "跨类强弱",
      () => [screen.getByTestId("market.matrixFigures").textContent!.match(/领跑 (\S+)/)![1]!],
      ["WTI"],
    ],
    [
      "relative-strength rows",
      "资金流向",
      () => rowNames(within(screen.getByTestId("market.flow")).getAllByRole("row").slice(1)),
      ["标普500", "黄金", "WTI 原油"],
    ],
  ])("%s", async (_name, view, read, want) => {
    render(<MarketStructure />);
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: view }));
    // The matrix sorts by year-to-date change, all equal here, so board order shows.
    expect(read()).toEqual(want);
  });
});

describe("rail rows of two items that share an id", () => {
  const pair = (name: string) => ({ id: "gs", name, stats: {}, bars: [] });
  const sector = (name: string) => ({ id: "metals", name, members: [] });

  it.each<[string, string, () => void, () => string | null | undefined]>([
    [
      "价差",
      "market.pairRow",
      () => api.spreads.mockResolvedValue({ pairs: [pair("金银比"), pair("金铜比")], skipped: [] }),
      () => screen.getByTestId("market.spreadTitle").textContent,
    ],
    [
      "板块动量",
      "market.sectorRow",
      () => api.sectors.mockResolvedValue({ sectors: [sector("有色"), sector("黑色")] }),
      () => screen.getByTestId("market.sector").querySelector("span")?.textContent,
    ],
  ])("%s: the one clicked is shown, and it alone is marked", async (tab, row, engine, title) => {
    engine();
    render(<MarketStructure />);
    await act(async () => {});
    fireEvent.click(screen.getByRole("tab", { name: tab }));
    const rows = () => screen.getAllByTestId(row);
    const marked = () => rows().map((r) => r.getAttribute("aria-current") === "true");
    expect([title(), marked()]).toEqual([expect.any(String), [true, false]]);
    const first = title();
    fireEvent.click(rows()[1]!);
    expect(title()).not.toBe(first);
    expect(marked()).toEqual([false, true]);
  });
});

describe("a tab without items tells a failed read from an empty board", () => {
  const noSectors = "还没有板块数据（本机库为空）";
  const noSectorsDetail = "还没有板块数据。板块动量读的是本机落盘日线 —— 引擎没跑过就没有。";
  const noPairs = "还没有可用价差";
  const noPairsDetail = "还没有可用价差。去「配置」里加一对，或点「恢复默认」。";
  it.each<[string, string, typeof api.sectors, unknown, [rail: string, detail: string]]>([
    ["板块动量", "a failed read", api.sectors, null, ["取不到板块数据", "取不到板块数据"]],
    ["板块动量", "an empty board", api.sectors, { sectors: [] }, [noSectors, noSectorsDetail]],
    [
      "板块动量",
      "an empty board with the engine's reason",
      api.sectors,
      { sectors: [], error: "库未建" },
      ["库未建", noSectorsDetail],
    ],
    ["价差", "a failed read", api.spreads, null, ["取不到价差数据", "取不到价差数据"]],
    ["价差", "an empty board", api.spreads, { pairs: [], skipped: [] }, [noPairs, noPairsDetail]],
  ])("%s: %s", async (tab, _name, read, reply, notes) => {
    read.mockResolvedValue(reply);
    render(<MarketStructure />);
    await act(async () => {});
    fireEvent.click(screen.getByRole("tab", { name: tab }));
    expect(screen.getAllByTestId("market.empty").map((n) => n.textContent)).toEqual(notes);
  });
});

it.each(["板块动量", "价差"])(
  "%s: the rail claims nothing while the boards are read",
  async (tab) => {
    api.sectors.mockReturnValue(new Promise(() => {}));
    render(<MarketStructure />);
    await act(async () => {});
    fireEvent.click(screen.getByRole("tab", { name: tab }));
    expect(screen.queryAllByTestId("market.empty")).toEqual([]);
    expect(screen.getByTestId("market.detail").textContent).toBe("取数中…");
  },
);

describe("a failed reload after an answer", () => {
  it.each<[string, string, typeof api.sectors, unknown]>([
    [
      "板块动量",
      "market.sectorRow",
      api.sectors,
      { sectors: [{ id: "metals", name: "有色", members: [] }] },
    ],
    [
      "价差",
      "market.pairRow",
      api.spreads,
      { pairs: [{ id: "gs", name: "金银比", stats: {}, bars: [] }], skipped: [] },
    ],
  ])(
    "%s: the rows stay, marked stale, and no failure is claimed",
    async (tab, row, read, reply) => {
      read.mockResolvedValueOnce(reply).mockResolvedValue(null);
      render(<MarketStructure />);
      await act(async () => {});
      fireEvent.click(screen.getByRole("button", { name: "刷新" }));
      await act(async () => {});
      expect(read).toHaveBeenCalledTimes(2);
      fireEvent.click(screen.getByRole("tab", { name: tab }));
      expect(screen.getAllByTestId(row)).toHaveLength(1);
      expect(screen.queryAllByTestId("market.empty")).toEqual([]);
      expect(screen.getByTestId("market.stale")).toBeTruthy();
    },
  );
});
