import { act, fireEvent, render, screen } from "@testing-library/react";

import { apiErrors } from "../connection";
import { escapeHandlers } from "../escape";
import { palette } from "../palette";
import { getRoute } from "../router";
import { CommandPalette } from "./CommandPalette";

/** Engine replies held back until the test lets them go, per path. */
class HeldEngine {
  private waiting: { path: string; answer: (body: unknown, status: number) => void }[] = [];

  constructor() {
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (input: RequestInfo | URL) =>
          new Promise<Response>((done) => {
            const path = new URL(String(input), "http://page").pathname;
            this.waiting.push({
              path,
              answer: (body, status) => done(new Response(JSON.stringify(body), { status })),
            });
          }),
      ),
    );
  }

  pending = (path: string) => this.waiting.filter((w) => w.path === path).length;

  /** Answers every waiting request of the path, or only the one asked at the given place. */
  async answer(path: string, body: unknown, status = 200, place?: number) {
    const asked = this.waiting.filter((w) => w.path === path);
    const now = place === undefined ? asked : asked.slice(place, place + 1);
    this.waiting = this.waiting.filter((w) => !now.includes(w));
    await act(async () => {
      now.forEach((w) => w.answer(body, status));
      await new Promise((done) => setTimeout(done, 0));
    });
  }

  async answerOpening(ruleId: string, chainsStatus = 200) {
    await this.answer("/api/signals", {
      total: 1,
      offset: 0,
      limit: 80,
      has_older: false,
      signals: [
        {
          rule_id: ruleId,
          symbol: "SYM",
          direction: "long",
          timeframe: "1m",
          fired_at: Date.now() / 1000 - 30,
          trigger_price: 1,
          dedup_key: `${ruleId}-key`,
          context: {},
          priority: "normal",
        },
      ],
      first_at: null,
      last_at: null,
    });
    await this.answer("/api/chains", { live: true, chains: [] }, chainsStatus);
    await this.answer("/api/workbench/news/digest", {
      clusters: [],
      hotspots: [],
      keyword_hits: [],
      read_later: [],
      generated_at: 0,
    });
    await this.answer("/api/meta", { live: true, now_ts: 0, symbols: [], timeframes: [] });
  }
}

let engine: HeldEngine;

beforeAll(() => {
  // jsdom lays nothing out, so it has no scrolling either.
  Element.prototype.scrollIntoView = () => undefined;
});

beforeEach(() => {
  engine = new HeldEngine();
  history.replaceState(null, "", "#/");
  localStorage.clear();
});
afterEach(() => {
  act(() => palette.close());
  vi.unstubAllGlobals();
  apiErrors.set([]);
  escapeHandlers.length = 0;
});

const rowTitles = () => screen.queryAllByTestId("palette.row.title").map((e) => e.textContent);
const search = () => screen.getByTestId("palette.search");
const activeIndex = () =>
  screen.getAllByTestId("palette.row").findIndex((r) => r.getAttribute("aria-selected") === "true");

async function openPalette() {
  render(<CommandPalette />);
  await act(async () => palette.open());
}

describe("CommandPalette", () => {
  it("drops the replies of an opening that was closed before they came", async () => {
    await openPalette();
    expect(engine.pending("/api/signals")).toBe(1);
    act(() => palette.close());
    await engine.answerOpening("late-rule");

    await act(async () => palette.open());
    expect(screen.getByTestId("palette").dataset.loading).toBe("true");
    expect(rowTitles().some((t) => t?.includes("late-rule"))).toBe(false);

    await engine.answerOpening("fresh-rule");
    expect(rowTitles()).toContain("SYM · fresh-rule");
    expect(rowTitles().some((t) => t?.includes("late-rule"))).toBe(false);
  });

  it("keeps the symbols of an opening over the meta read of its mount answered after them", async () => {
    await openPalette();
    expect(engine.pending("/api/meta")).toBe(2);
    const symbol = {
      uid: "CN.INE.sc2612",
      code: "sc2612",
      name: "原油",
      py: "yy",
      exchange: "INE",
    };
    const withSymbol = { live: true, now_ts: 0, symbols: [symbol], timeframes: [] };
    await engine.answer("/api/meta", withSymbol, 200, 1);
    // The rest of the opening; its meta answer, without symbols, goes to the read of the mount.
    await engine.answerOpening("r1");
    fireEvent.change(search(), { target: { value: "sc2612" } });
    expect(rowTitles()).toContain("原油\u3000sc2612");
  });

  it("moves through the rows with the arrows, wrapping, and opens the active one with Enter", async () => {
    await openPalette();
    await engine.answerOpening("r1");
    fireEvent.change(search(), { target: { value: "台" } });
    expect(rowTitles()).toEqual(["交易台", "研究台", "把「台」拿去问 AI →"]);
    expect(activeIndex()).toBe(0);

    fireEvent.keyDown(search(), { key: "ArrowUp" });
    expect(activeIndex()).toBe(2);
    fireEvent.keyDown(search(), { key: "ArrowDown" });
    expect(activeIndex()).toBe(0);
    fireEvent.keyDown(search(), { key: "ArrowDown" });
    fireEvent.keyDown(search(), { key: "Enter" });

    expect(getRoute().path).toBe("/research");
    expect(palette.isOpen()).toBe(false);
  });

  it("keeps the active row within the list when the list shrinks", async () => {
    await openPalette();
    await engine.answerOpening("r1");
    fireEvent.change(search(), { target: { value: "台" } });
    fireEvent.mouseMove(screen.getAllByTestId("palette.row")[2]!);
    expect(activeIndex()).toBe(2);
    fireEvent.change(search(), { target: { value: "交易台" } });
    expect(rowTitles()).toEqual(["交易台", "把「交易台」拿去问 AI →"]);
    expect(activeIndex()).toBe(1);
  });

  it("closes on Escape through the window's stack and removes its handler", async () => {
    await openPalette();
    expect(escapeHandlers).toHaveLength(1);
    act(() => {
      escapeHandlers[0]!();
    });
    expect(screen.queryByTestId("palette")).toBeNull();
    expect(escapeHandlers).toHaveLength(0);
  });

  it("shows the notice when one of its sources failed, checked when loading ends", async () => {
    await openPalette();
    apiErrors.set([{ path: "/api/health", message: "x", since: 0 }]);
    await engine.answerOpening("r1");
    expect(screen.queryByTestId("palette.incomplete")).toBeNull();

    act(() => palette.close());
    await act(async () => palette.open());
    await engine.answerOpening("r1", 502);
    // The sample sets that stand in for the failed reads load on demand.
    expect(await screen.findByTestId("palette.incomplete")).toBeTruthy();
  });

  it("checks the registry again when the query changes", async () => {
    await openPalette();
    await engine.answerOpening("r1");
    expect(screen.queryByTestId("palette.incomplete")).toBeNull();
    act(() => apiErrors.set([{ path: "/api/meta", message: "x", since: 0 }]));
    expect(screen.queryByTestId("palette.incomplete")).toBeNull();
    fireEvent.change(search(), { target: { value: "x" } });
    expect(screen.getByTestId("palette.incomplete")).toBeTruthy();
  });
});
