import { act, fireEvent, render, screen } from "@testing-library/react";

import { decode } from "../../foundation/decode";
import { Watchlist, type WatchEntry } from "../../foundation/replies";
import { noPulse } from "../signalPulse";
import { WatchGrid } from "./WatchGrid";

const api = vi.hoisted(() => ({ watchlist: vi.fn(), pin: vi.fn(), unpin: vi.fn() }));
vi.mock("../../foundation/api", () => ({ api }));

// The cards' own charts and reads are not this test's business: a card is its pin button.
vi.mock("./WatchCard", () => ({
  WatchCard: (props: { entry: WatchEntry; onPin: (entry: WatchEntry) => void }) => (
    <button
      type="button"
      data-testid="pin"
      data-symbol={props.entry.symbol}
      onClick={() => props.onPin(props.entry)}
    >
      {props.entry.pinned ? "已钉" : "未钉"}
    </button>
  ),
}));

const watchlist = (pinned: boolean, symbols = ["CN.INE.sc2612"]): Watchlist => ({
  slots: 9,
  markets: [
    {
      key: "CN",
      label: "国内",
      pinned_over_slots: 0,
      entries: symbols.map((symbol) => ({
        symbol,
        direction: "long",
        pinned,
        known: true,
        watched: true,
        fired_at: null,
      })),
    },
  ],
});

const props = { onOpenSymbol: () => {}, posMarks: {}, onExitGrid: () => {} };
const pulse = (n: number) => ({ symbol: "CN.INE.sc2612", n, symbols: [] });

it("keeps the list read after a pin when a read begun before it answers last", async () => {
  const late: ((reply: Watchlist) => void)[] = [];
  api.watchlist
    .mockResolvedValueOnce(watchlist(false))
    .mockImplementationOnce(() => new Promise((answer) => late.push(answer)))
    .mockResolvedValue(watchlist(true));
  api.pin.mockResolvedValue({ ok: true, data: { watched: true } });
  const { rerender } = render(<WatchGrid live={noPulse} {...props} />);
  await act(async () => {});
  expect(screen.getByTestId("pin").textContent).toBe("未钉");

  // A signal for the symbol reads the list again, and that read is slow.
  rerender(<WatchGrid live={pulse(1)} {...props} />);
  await act(async () => fireEvent.click(screen.getByTestId("pin")));
  expect(api.pin).toHaveBeenCalledWith("CN.INE.sc2612");
  expect(screen.getByTestId("pin").textContent).toBe("已钉");

  await act(async () => late[0]!(watchlist(false)));
  expect(screen.getByTestId("pin").textContent).toBe("已钉");
});

it("leaves no card of an earlier list behind when the engine lists a symbol twice", async () => {
  api.watchlist
    .mockResolvedValueOnce(watchlist(false, ["CN.INE.sc2612", "CN.INE.sc2612"]))
    .mockResolvedValue(watchlist(false, ["CN.SHFE.au2612"]));
  const { rerender } = render(<WatchGrid live={noPulse} {...props} />);
  await act(async () => {});
  expect(screen.getAllByTestId("pin")).toHaveLength(2);
  await act(async () => rerender(<WatchGrid live={pulse(1)} {...props} />));
  const symbols = screen.getAllByTestId("pin").map((b) => b.getAttribute("data-symbol"));
  expect(symbols).toEqual(["CN.SHFE.au2612"]);
});

it("leaves no market tab of an earlier list behind when the engine lists a market twice", async () => {
  const markets = (...keys: string[]): Watchlist => ({
    slots: 9,
    markets: keys.map((key) => ({ ...watchlist(false).markets[0]!, key, label: key })),
  });
  api.watchlist.mockResolvedValueOnce(markets("CN", "CN")).mockResolvedValue(markets("US"));
  const { rerender } = render(<WatchGrid live={noPulse} {...props} />);
  await act(async () => {});
  expect(screen.getAllByTestId("grid.market")).toHaveLength(2);
  await act(async () => rerender(<WatchGrid live={pulse(1)} {...props} />));
  expect(screen.getAllByTestId("grid.market").map((t) => t.textContent)).toEqual(["US"]);
});

it("shows each market's own cards when the engine lists a market key twice", async () => {
  const twice: Watchlist = {
    slots: 9,
    markets: [
      watchlist(false, ["CN.INE.sc2612"]).markets[0]!,
      { ...watchlist(false, ["CN.SHFE.au2612", "CN.SHFE.ag2612"]).markets[0]!, label: "国内二" },
    ],
  };
  // Only the second market has signals not yet opened.
  for (const e of twice.markets[1]!.entries) e.dedup_key = `${e.symbol}@1`;
  api.watchlist.mockResolvedValue(twice);
  render(<WatchGrid live={noPulse} {...props} />);
  await act(async () => {});
  const cards = () => screen.getAllByTestId("pin").map((b) => b.getAttribute("data-symbol"));
  expect(cards()).toEqual(["CN.INE.sc2612"]);
  const badges = screen.getAllByTestId("grid.market").map((t) => t.textContent);
  expect(badges).toEqual(["国内", "国内二2"]);
  fireEvent.click(screen.getByText("国内二"));
  expect(cards()).toEqual(["CN.SHFE.au2612", "CN.SHFE.ag2612"]);
  expect(screen.getByTestId("grid.subtitle").textContent).toContain("国内二预警组 2/9 格");
});

// The second of two markets under one key is chosen, then the engine lists fewer markets.
it.each<[string, string, string[]]>([
  ["CN once", "CN", ["CN.SHFE.cu2612"]],
  ["another market only", "US", ["CN.SHFE.cu2612"]],
])(
  "shows the first market left under the chosen key, else the first tab, when the engine lists %s",
  async (_, key, symbols) => {
    const market = (k: string, label: string, entries: string[]) => ({
      ...watchlist(false, entries).markets[0]!,
      key: k,
      label,
    });
    api.watchlist
      .mockResolvedValueOnce({
        slots: 9,
        markets: [
          market("CN", "国内", ["CN.INE.sc2612"]),
          market("CN", "国内二", ["CN.SHFE.au2612"]),
        ],
      })
      .mockResolvedValue({ slots: 9, markets: [market(key, "剩下的", symbols)] });
    const { rerender } = render(<WatchGrid live={noPulse} {...props} />);
    await act(async () => {});
    fireEvent.click(screen.getByText("国内二"));
    await act(async () => rerender(<WatchGrid live={pulse(1)} {...props} />));
    const cards = screen.getAllByTestId("pin").map((b) => b.getAttribute("data-symbol"));
    expect(cards).toEqual(symbols);
    expect(screen.getByTestId("grid.market").style.fontWeight).toBe("700");
  },
);

it.each([
  [600519, 600519],
  ["CN.INE.sc2612", "CN.INE.sc2612"],
])("pins an entry the engine sent with symbol %j by that symbol", async (symbol, want) => {
  const read = decode(Watchlist, {
    slots: 9,
    markets: [{ key: "CN", label: "国内", entries: [{ symbol, direction: "long" }] }],
  });
  api.watchlist.mockResolvedValue(read.ok ? read.value : null);
  api.pin.mockResolvedValue({ ok: true, data: { watched: true } });
  render(<WatchGrid live={noPulse} {...props} />);
  await act(async () => {});
  await act(async () => fireEvent.click(screen.getByTestId("pin")));
  expect(api.pin).toHaveBeenLastCalledWith(want);
});
