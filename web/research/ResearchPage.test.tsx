import { act, fireEvent, render, screen } from "@testing-library/react";

import { markFallback } from "../foundation/connection";
import type { FinancialComparison } from "../foundation/replies";
import { ResearchPage } from "./ResearchPage";

const api = vi.hoisted(() => ({
  digest: vi.fn(),
  trade: vi.fn(),
  resolveFinancials: vi.fn(),
  financials: vi.fn(),
  macro: vi.fn(),
  sectors: vi.fn(),
  spreads: vi.fn(),
  macroBars: vi.fn(),
  ashareSectors: vi.fn(),
  // The top bar's market-session pill.
  session: vi.fn(),
}));
vi.mock("../foundation/api", () => ({ api }));

globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const comparison = (name: string): FinancialComparison => ({
  companies: [{ name, code: "600000", market: "SH", currency: "CNY", periods: {}, missing: [] }],
  periods: ["2026Q3"],
  metrics: [{ key: "roe", label: "ROE", unit: "%" }],
  basis: "合并报表",
  as_of: "2026-10-31",
  report_dates: [],
});

beforeEach(() => {
  vi.clearAllMocks();
  for (const fn of Object.values(api)) fn.mockResolvedValue(null);
  api.resolveFinancials.mockResolvedValue({ items: [] });
  api.trade.mockResolvedValue({ live: false, positions: [] });
  location.hash = "#/research";
});

async function openReport(text: string) {
  render(<ResearchPage />);
  await act(async () => {});
  fireEvent.click(screen.getByTestId("research.mode.report"));
  fireEvent.change(screen.getByTestId("research.question"), { target: { value: text } });
}

const submit = () => screen.getByTestId("research.submit");

describe("research questions page", () => {
  it("shows the newest query's comparison whatever the order of replies, and keeps it", async () => {
    const replies: ((c: FinancialComparison) => void)[] = [];
    api.financials.mockImplementation(() => new Promise((done) => replies.push(done)));
    await openReport("甲 乙、丙；丁,戊 己 庚");
    fireEvent.click(submit());
    expect(submit().textContent).toBe("取数中…");
    fireEvent.click(submit());
    expect(api.financials).toHaveBeenCalledWith(["甲", "乙", "丙", "丁", "戊", "己"], 8);

    await act(async () => replies[1]!(comparison("后发")));
    expect(submit().textContent).toBe("取数中…");
    await act(async () => replies[0]!(comparison("先发")));
    expect(screen.getByTestId("research.financials").textContent).toContain("后发");
    expect(submit().textContent).toBe("对比财报");

    fireEvent.click(screen.getByTestId("research.mode.quick"));
    expect(screen.getByTestId("research.financials")).toBeTruthy();
    expect(submit().textContent).toBe("开始研究");
  });

  const handOver = () => screen.queryByRole("button", { name: "就这份财报问 AI →" });

  it.each<[string, Partial<FinancialComparison>, string]>([
    [
      "the engine cannot be reached",
      { note: "拿不到财报接口（后端未启动，或界面处于样本数据模式）" },
      "拿不到财报接口（后端未启动，或界面处于样本数据模式）",
    ],
    ["the engine found no company", {}, "没有取到财报数据。"],
  ])("offers no hand-over to the AI when %s", async (_name, over, text) => {
    api.financials.mockResolvedValue({ ...comparison("甲"), companies: [], ...over });
    await openReport("甲");
    await act(async () => fireEvent.click(submit()));
    expect(screen.getByTestId("research.financials.empty").textContent).toBe(text);
    expect(handOver()).toBeNull();
  });

  it("hands a comparison with companies over to the AI", async () => {
    api.financials.mockResolvedValue(comparison("甲"));
    await openReport("甲");
    await act(async () => fireEvent.click(submit()));
    fireEvent.click(handOver()!);
    expect(decodeURIComponent(location.hash)).toContain(
      "帮我解读这份财报对比：甲，最新一期 2026Q3。",
    );
  });

  it("fetches nothing for a text of separators only", async () => {
    await openReport("，、 ;");
    expect((submit().closest("button") as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(submit());
    expect(api.financials).not.toHaveBeenCalled();
  });

  it("says the account has no positions", async () => {
    render(<ResearchPage />);
    await act(async () => {});
    expect(screen.getByTestId("research.positions").textContent).toContain("纸上账户当前无持仓。");
    expect(screen.getByTestId("research.positions").textContent).toContain("快照");
  });

  it("says the positions cannot be had when the account could not be read", async () => {
    // A failed read answers the sample account, marked live: none of it is the user's.
    const sample = { live: true, positions: [{ symbol: "SAMPLE.X", direction: "long", qty: 1 }] };
    api.trade.mockResolvedValue(markFallback(sample, { kind: "down", message: "x", status: null }));
    render(<ResearchPage />);
    await act(async () => {});
    const card = screen.getByTestId("research.positions").textContent;
    expect(card).toContain("持仓数据取不到（交易台未运行且没有落盘快照）。");
    expect(card).not.toMatch(/实时|SAMPLE\.X/);
  });

  it("lists every position of a symbol the engine repeats, each row apart", async () => {
    const position = (qty: number) => ({ symbol: "CN.SHFE.cu2612", direction: "long", qty });
    api.trade.mockResolvedValue({ live: true, positions: [position(2), position(3)] });
    const warn = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<ResearchPage />);
    await act(async () => {});
    const rows = screen.getAllByTestId("research.position").map((r) => r.textContent);
    expect(rows).toEqual([expect.stringContaining("2 手"), expect.stringContaining("3 手")]);
    expect(warn.mock.calls.flat().join(" ")).not.toMatch(/same key/);
    warn.mockRestore();
  });

  it("shows a floating profit too large to print as a dash", async () => {
    const position = (unrealized_pnl: number | null) => ({
      symbol: "CN.SHFE.cu2612",
      direction: "long",
      qty: 1,
      unrealized_pnl,
    });
    api.trade.mockResolvedValue({
      live: true,
      positions: [position(1234.4), position(null), position(1e21), position(-3e300)],
    });
    render(<ResearchPage />);
    await act(async () => {});
    const rows = screen.getAllByTestId("research.position").map((r) => r.textContent);
    expect(rows).toEqual([
      "多CN.SHFE.cu26121 手 +1234",
      "多CN.SHFE.cu26121 手 待行情",
      "多CN.SHFE.cu26121 手 --",
      "多CN.SHFE.cu26121 手 --",
    ]);
  });

  it("shows a size or entry price too large to print as a dash", async () => {
    const position = (qty: number, avg_price: number) => ({
      symbol: "CN.SHFE.cu2612",
      direction: "long",
      qty,
      avg_price,
      unrealized_pnl: 5,
    });
    api.trade.mockResolvedValue({
      live: true,
      positions: [position(2, 3521.5), position(1e308, 1e21), position(3, 0)],
    });
    render(<ResearchPage />);
    await act(async () => {});
    const rows = screen.getAllByTestId("research.position").map((r) => r.textContent);
    expect(rows).toEqual([
      "多CN.SHFE.cu26122 手 @ 3521.5+5",
      "多CN.SHFE.cu2612-- 手 @ --+5",
      "多CN.SHFE.cu26123 手 +5",
    ]);
  });

  it("hands a deep question over with Cmd+Enter, and inserts a line break with Enter", async () => {
    render(<ResearchPage />);
    await act(async () => {});
    fireEvent.click(screen.getByTestId("research.mode.deep"));
    const box = screen.getByTestId("research.question");
    fireEvent.change(box, { target: { value: "PTA 加工差" } });
    expect(fireEvent.keyDown(box, { key: "Enter" })).toBe(true);
    expect(location.hash).toBe("#/research");
    expect(fireEvent.keyDown(box, { key: "Enter", metaKey: true })).toBe(false);
    expect(location.hash).toBe(`#/ai?q=${encodeURIComponent("PTA 加工差")}&auto=1&research=deep`);
  });
});
