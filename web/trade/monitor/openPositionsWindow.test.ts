import { openPositionsWindow } from "./openPositionsWindow";

const calls: string[] = [];
let labels: string[] = [];
let created: { label: string; options: Record<string, unknown> } | null = null;
let createFailure: unknown = null;

vi.mock("../../shell/window", () => ({
  getAllWindows: async () =>
    labels.map((label) => ({
      label,
      show: async () => void calls.push(`${label}.show`),
      unminimize: async () => void calls.push(`${label}.unminimize`),
      setFocus: async () => void calls.push(`${label}.setFocus`),
    })),
  createWebviewWindow: async (label: string, options: Record<string, unknown>) => {
    if (createFailure !== null) throw createFailure;
    created = { label, options };
  },
}));

describe("openPositionsWindow", () => {
  beforeEach(() => {
    calls.length = 0;
    labels = ["main"];
    created = null;
    createFailure = null;
    localStorage.clear();
    (window as unknown as Record<string, unknown>).__TORVANE__ = {};
  });
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>).__TORVANE__;
  });

  it("tells a plain browser to open the page by hand", async () => {
    delete (window as unknown as Record<string, unknown>).__TORVANE__;
    expect(await openPositionsWindow()).toBe(
      "浏览器预览没有独立窗口能力，直接打开 #/positions-mini 看",
    );
  });

  it("brings an existing monitor forward instead of opening a second", async () => {
    labels = ["main", "positions-mini"];
    expect(await openPositionsWindow()).toBe("");
    expect(calls).toEqual([
      "positions-mini.show",
      "positions-mini.unminimize",
      "positions-mini.setFocus",
    ]);
    expect(created).toBeNull();
  });

  it.each([
    [null, null, { width: 1040, height: 660, alwaysOnTop: true }],
    ['{"w":300,"h":500,"x":5,"y":6}', "0", { width: 1040, height: 660, alwaysOnTop: false }],
    ['{"w":301,"h":201,"x":5,"y":6}', "1", { width: 301, height: 201, x: 5, y: 6 }],
  ])("opens with geometry %s and on-top %s", async (geom, onTop, want) => {
    if (geom) localStorage.setItem("zq.mini.geom", geom);
    if (onTop) localStorage.setItem("zq.mini.onTop", onTop);
    expect(await openPositionsWindow()).toBe("");
    expect(created!.label).toBe("positions-mini");
    expect(created!.options).toMatchObject({
      url: "index.html#/positions-mini",
      title: "持仓监控",
      minWidth: 620,
      minHeight: 420,
      resizable: true,
      focus: true,
      ...want,
    });
    if (!("x" in want)) expect(created!.options).not.toHaveProperty("x");
  });

  it.each([
    ["label taken", "建窗失败：label taken"],
    [new Error("refused"), "建窗失败：refused"],
  ])("reports a failed creation (%s)", async (failure, text) => {
    createFailure = failure;
    expect(await openPositionsWindow()).toBe(text);
  });
});
