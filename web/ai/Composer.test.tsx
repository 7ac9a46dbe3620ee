import { act, fireEvent, render, screen } from "@testing-library/react";

import { markFallback } from "../foundation/connection";
import type { NewsDigest, TradeSnapshot } from "../foundation/records";
import type { Watchlist } from "../foundation/replies";

const engine = vi.hoisted(() => ({ trade: vi.fn(), watchlist: vi.fn(), digest: vi.fn() }));
vi.mock("../foundation/api", () => ({ api: engine }));

const { Composer } = await import("./Composer");

const trade = () =>
  ({ positions: [{ symbol: "CN.INE.sc2612", name: "SC 原油主连" }] }) as TradeSnapshot;
const watchlist = () => ({ slots: 9, markets: [] }) as unknown as Watchlist;
const digest = () => ({ clusters: [] }) as unknown as NewsDigest;
const down = { kind: "down", message: "HTTP 502", status: 502 } as const;

function mount() {
  render(
    <Composer
      draft=""
      onDraft={() => {}}
      refs={[]}
      onRefs={() => {}}
      mode={null}
      onClearMode={() => {}}
      active={false}
      unconfigured={false}
      onSend={() => {}}
      onStop={() => {}}
    />,
  );
}

const togglePicker = () =>
  act(async () => {
    fireEvent.click(screen.getByTestId("chat.refButton"));
    await Promise.resolve();
  });

beforeEach(() => {
  vi.resetAllMocks();
  engine.watchlist.mockResolvedValue(watchlist());
  engine.digest.mockResolvedValue(digest());
});

describe("Composer reference picker", () => {
  it("offers no positions from a failed read and asks again at the next opening", async () => {
    engine.trade.mockResolvedValueOnce(markFallback(trade(), down));
    engine.trade.mockResolvedValueOnce(trade());
    mount();
    await togglePicker();
    expect(await screen.findByText("纸上账户当前没有持仓")).toBeTruthy();
    expect(screen.queryByText("SC 原油主连 持仓")).toBeNull();
    await togglePicker();
    await togglePicker();
    expect(await screen.findByText("SC 原油主连 持仓")).toBeTruthy();
    expect(engine.trade).toHaveBeenCalledTimes(2);
  });

  it("keeps what the engine answered for the rest of the page's life", async () => {
    engine.trade.mockResolvedValue(trade());
    mount();
    await togglePicker();
    expect(await screen.findByText("SC 原油主连 持仓")).toBeTruthy();
    await togglePicker();
    await togglePicker();
    expect(engine.trade).toHaveBeenCalledTimes(1);
  });
});
