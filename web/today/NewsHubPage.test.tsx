import { act, fireEvent, render, screen, within } from "@testing-library/react";

import { markFallback, type Outcome } from "../foundation/connection";
import { decode, listOf } from "../foundation/decode";
import {
  Subscription,
  type NewsCluster,
  type NewsDigest,
  type NewsItem,
} from "../foundation/records";
import { colors } from "../foundation/theme";
import { NewsHubPage } from "./NewsHubPage";

const api = vi.hoisted(() => ({
  digest: vi.fn(),
  subscriptions: vi.fn(),
  events: vi.fn(),
  toggleSubscription: vi.fn(),
  markAllNewsRead: vi.fn(),
  clusterItems: vi.fn(),
  // The top bar's market-session pill.
  session: vi.fn(),
}));
vi.mock("../foundation/api", () => ({ api }));

const items = (n: number, from = 0): NewsItem[] =>
  Array.from({ length: n }, (_, i) => ({
    id: `n${from + i}`,
    title: `条目 ${from + i}`,
    source: "jin10",
    channel: "",
    category: "energy",
    published_at: 0,
    body: "",
  }));

const digest = (unread: number | null = 5): NewsDigest => ({
  clusters: [
    {
      category: "energy",
      label: "能源",
      relevance: "与你的原油持仓有关",
      relevance_kind: "rule",
      unread,
      items: items(12),
      total: 55,
    },
  ],
  hotspots: [],
  keyword_hits: [],
  read_later: [],
  sources: [],
  generated_at: 0,
});

const subs = (): Subscription[] => [
  { id: "category:energy", label: "能源", kind: "category", enabled: true, unread: 5 },
  { id: "channel:jin10", label: "金十", kind: "channel", enabled: false, unread: 0 },
];

/** A promise the test settles by hand, to look at the page while a request is in flight. */
function deferred<T>() {
  let settle: (value: T) => void = () => {};
  const promise = new Promise<T>((done) => (settle = done));
  return { promise, settle };
}

async function openPage() {
  render(<NewsHubPage />);
  await act(async () => {});
  await screen.findByTestId("news");
}

/** What the engine client hands back for a reply, or for no answer at all. */
const sent = <T,>(reply: T | null): Outcome<T | null> =>
  reply === null
    ? { ok: false, failure: { kind: "down", message: "Failed to fetch", status: null } }
    : { ok: true, data: reply };

const box = (label: string) => screen.getByRole("checkbox", { name: label });

/** Clicks a subscription's box with the engine's answer held back, to be settled by hand. */
function toggleHeld(label: string) {
  const answer = deferred<Outcome<Subscription[] | null>>();
  api.toggleSubscription.mockReturnValue(answer.promise);
  fireEvent.click(box(label));
  return answer;
}

/** Presses 全部标记已读, which the engine takes; the list read after it answers `after`. */
async function markAllRead(after: Subscription[] | Promise<Subscription[]>) {
  api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
  api.subscriptions.mockReturnValue(Promise.resolve(after));
  await act(async () => {
    fireEvent.click(screen.getByTestId("news.markAll"));
  });
}

beforeEach(() => {
  vi.resetAllMocks();
  api.digest.mockResolvedValue(digest());
  api.subscriptions.mockResolvedValue(subs());
  api.events.mockResolvedValue({ events: [] });
  api.session.mockResolvedValue({
    state: "unknown",
    label: "时段未知",
    scope: "commodity",
    note: "",
  });
});

describe("toggling a subscription", () => {
  it("flips at once, then keeps the engine's list and reloads the digest", async () => {
    await openPage();
    const answer = toggleHeld("金十");
    expect(box("金十").getAttribute("aria-checked")).toBe("true");
    expect(api.toggleSubscription).toHaveBeenCalledWith("channel:jin10", true);

    const fromEngine = subs().map((s) => ({ ...s, enabled: true, label: `${s.label}·` }));
    await act(async () => answer.settle(sent(fromEngine)));
    expect(box("金十·").getAttribute("aria-checked")).toBe("true");
    expect(api.digest).toHaveBeenCalledTimes(2);
  });

  it("keeps the box after a toggle the engine takes without a reply body, and reloads the digest", async () => {
    await openPage();
    api.toggleSubscription.mockResolvedValue({ ok: true, data: null });
    await act(async () => {
      fireEvent.click(box("金十"));
    });
    expect(box("金十").getAttribute("aria-checked")).toBe("true");
    expect(api.digest).toHaveBeenCalledTimes(2);
  });

  it.each([
    [123, 123],
    ["category:energy", "category:energy"],
  ])(
    "names a subscription the engine sent with id %j by that id, again after a flip",
    async (id, want) => {
      const read = decode(listOf(Subscription), [
        { id, label: "能源", kind: "category", enabled: true, unread: 5 },
      ]);
      api.subscriptions.mockResolvedValue(read.ok ? read.value : []);
      await openPage();
      // Taken without the list: the second click starts from the box as flipped.
      api.toggleSubscription.mockResolvedValue({ ok: true, data: null });
      await act(async () => fireEvent.click(box("能源")));
      await act(async () => fireEvent.click(box("能源")));
      expect(api.toggleSubscription.mock.calls).toEqual([
        [want, false],
        [want, true],
      ]);
    },
  );

  it.each([
    ["a failed request", null],
    ["an empty list", []],
  ])("puts the box back after %s, without reading the digest again", async (_, reply) => {
    await openPage();
    const answer = toggleHeld("能源");
    expect(box("能源").getAttribute("aria-checked")).toBe("false");
    await act(async () => answer.settle(sent(reply)));
    expect(box("能源").getAttribute("aria-checked")).toBe("true");
    expect(api.digest).toHaveBeenCalledOnce();
  });

  it("puts back only the box after a failure, keeping what was read meanwhile", async () => {
    await openPage();
    const answer = toggleHeld("金十");
    expect(screen.getByRole("tab", { name: "未读 5" })).toBeTruthy();

    // Marked read while the toggle waits: the list read after it has nothing unread.
    await markAllRead(subs().map((s) => ({ ...s, unread: 0 })));
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();

    await act(async () => answer.settle(sent(null)));
    expect(box("金十").getAttribute("aria-checked")).toBe("false");
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();
  });

  it("keeps the counts read after marking all read when the toggle's answer comes in last", async () => {
    await openPage();
    const answer = toggleHeld("金十");

    // The list read after the mark answers first, from before the engine took the toggle.
    await markAllRead(subs().map((s) => ({ ...s, unread: 0 })));
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();

    // The toggle's answer was made before the mark.
    const beforeMark = subs().map((s) => ({ ...s, enabled: true }));
    await act(async () => answer.settle(sent(beforeMark)));
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();
    expect(box("金十").getAttribute("aria-checked")).toBe("true");
  });

  it("takes the counts of the list read after marking all read when the toggle answers first", async () => {
    await openPage();
    const answer = toggleHeld("金十");

    const read = deferred<Subscription[]>();
    await markAllRead(read.promise);

    // The toggle's answer, made before the mark, comes while the list after the mark is on its
    // way; that list was read before the engine took the toggle.
    await act(async () => answer.settle(sent(subs().map((s) => ({ ...s, enabled: true })))));
    await act(async () => read.settle(subs().map((s) => ({ ...s, unread: 0 }))));
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();
    expect(box("金十").getAttribute("aria-checked")).toBe("true");
  });

  it("ignores clicks while a toggle is in flight", async () => {
    await openPage();
    const answer = toggleHeld("能源");
    fireEvent.click(box("金十"));
    fireEvent.click(box("能源"));
    expect(api.toggleSubscription).toHaveBeenCalledOnce();
    expect(box("金十").getAttribute("aria-checked")).toBe("false");
    await act(async () => answer.settle(sent(null)));
  });
});

describe("marking all read", () => {
  const button = () => screen.getByTestId("news.markAll") as HTMLButtonElement;

  it("reads digest and subscriptions again once the engine confirms", async () => {
    await openPage();
    const answer = deferred<unknown>();
    api.markAllNewsRead.mockReturnValue(answer.promise);
    api.digest.mockResolvedValue(digest(0));
    fireEvent.click(button());
    fireEvent.click(button());
    expect(button().textContent).toBe("标记中…");
    expect(api.markAllNewsRead).toHaveBeenCalledOnce();

    await act(async () => answer.settle(sent({ ok: true })));
    expect(api.subscriptions).toHaveBeenCalledTimes(2);
    expect(button().textContent).toBe("全部标记已读");
    // Nothing left unread: the button rests.
    expect(button().disabled).toBe(true);
  });

  it("keeps the shown digest, marked stale, when the read after the mark fails", async () => {
    await openPage();
    api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
    // What a failed read hands back: a stand-in without the engine's clusters.
    const standIn = markFallback(
      { ...digest(0), clusters: [] },
      { kind: "down", message: "x", status: null },
    );
    api.digest.mockResolvedValue(standIn);
    await act(async () => {
      fireEvent.click(button());
    });
    expect(screen.getByTestId("news.cluster").textContent).toContain("5 未读");
    expect(screen.getByTestId("news.stale")).toBeTruthy();
  });

  it("keeps the shown subscriptions when their read after the mark fails", async () => {
    await openPage();
    api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
    // What a failed read hands back: the built-in list, every subscription switched on.
    const standIn = markFallback(
      subs().map((s) => ({ ...s, enabled: true, label: `${s.label}（样本）` })),
      { kind: "down", message: "x", status: null },
    );
    api.subscriptions.mockResolvedValue(standIn);
    await act(async () => {
      fireEvent.click(button());
    });
    expect(api.subscriptions).toHaveBeenCalledTimes(2);
    expect(box("金十").getAttribute("aria-checked")).toBe("false");
    expect(screen.queryByText("金十（样本）")).toBeNull();
  });

  it("keeps a toggle made while its read was on the way", async () => {
    await openPage();
    api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
    const read = deferred<Subscription[]>();
    api.subscriptions.mockReturnValue(read.promise);
    await act(async () => {
      fireEvent.click(button());
    });
    expect(api.subscriptions).toHaveBeenCalledTimes(2);

    const afterToggle = subs().map((s) => ({ ...s, unread: 0, enabled: true }));
    api.toggleSubscription.mockResolvedValue(sent(afterToggle));
    await act(async () => {
      fireEvent.click(box("金十"));
    });
    expect(box("金十").getAttribute("aria-checked")).toBe("true");

    // The engine read the list before it took the toggle; the answer comes in last.
    await act(async () => read.settle(subs().map((s) => ({ ...s, unread: 0 }))));
    expect(box("金十").getAttribute("aria-checked")).toBe("true");
    expect(button().textContent).toBe("全部标记已读");
  });

  it("keeps the digest read after it when the read after a toggle answers last", async () => {
    await openPage();
    api.toggleSubscription.mockResolvedValue(sent(subs()));
    const afterToggle = deferred<NewsDigest>();
    api.digest.mockReturnValueOnce(afterToggle.promise);
    await act(async () => {
      fireEvent.click(box("金十"));
    });
    api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
    api.digest.mockResolvedValue(digest(0));
    await act(async () => {
      fireEvent.click(button());
    });
    expect(button().disabled).toBe(true);

    // The engine read the digest before it took the mark; the answer comes in last.
    await act(async () => afterToggle.settle(digest(5)));
    expect(button().disabled).toBe(true);
    expect(screen.getByTestId("news.cluster").textContent).not.toContain("未读");
  });

  it("keeps the subscriptions read after it when the page's first read answers last", async () => {
    const first = deferred<Subscription[]>();
    api.subscriptions.mockReturnValueOnce(first.promise);
    await openPage();
    api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
    api.subscriptions.mockResolvedValue(subs().map((s) => ({ ...s, unread: 0 })));
    await act(async () => {
      fireEvent.click(button());
    });
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();

    // The engine read the list before it took the mark; the answer comes in last.
    await act(async () => first.settle(subs()));
    expect(screen.getByRole("tab", { name: "未读 0" })).toBeTruthy();
  });

  it("leaves everything as it was when the engine refuses, and can be tried again", async () => {
    await openPage();
    api.markAllNewsRead.mockResolvedValue(sent(null));
    await act(async () => {
      fireEvent.click(button());
    });
    expect(api.digest).toHaveBeenCalledOnce();
    expect(screen.getByTestId("news.cluster").textContent).toContain("5 未读");
    expect(button().disabled).toBe(false);
  });

  it("is disabled with nothing unread", async () => {
    api.digest.mockResolvedValue(digest(0));
    await openPage();
    expect(button().disabled).toBe(true);
  });

  it("stays usable when the engine gives no unread count, which reads — in the pill", async () => {
    api.digest.mockResolvedValue(digest(null));
    await openPage();
    expect(button().disabled).toBe(false);
    expect(screen.getByRole("button", { name: "能源 —" })).toBeTruthy();
    expect(screen.getByTestId("news.cluster").textContent).not.toContain("未读");
  });
});

describe("source health band", () => {
  it("draws a source's figures the engine did not send as —, not as a round that fetched none", async () => {
    const unsent = { fetched: null, fresh: null };
    api.digest.mockResolvedValue({
      ...digest(),
      sources: [
        { source: "jin10", label: "金十", ok: true, stale: false, duration_ms: 0, error: null },
      ].map((s) => ({ ...s, ...unsent, fail_streak: 0 })),
    });
    await openPage();
    expect(screen.getByTestId("news.band.summary").textContent).toBe(
      "1/1 正常 · 本轮抓取 — 条 · 新增 —",
    );
    const chip = screen.getByTestId("news.sourceChip");
    expect(chip.textContent).toBe("●金十—");
    const warn = document.createElement("span");
    warn.style.color = colors.warn;
    expect((chip.lastElementChild as HTMLElement).style.color).not.toBe(warn.style.color);
  });
});

// The engine repeats an id, or leaves it empty on several entries; the next read lists them anew.
describe("a reload after repeated ids", () => {
  const item = (id: string, title: string): NewsItem => ({
    id,
    title,
    source: "jin10",
    channel: "",
    category: "energy",
    published_at: 0,
    body: "",
  });
  const cluster = (category: string, label: string, titles: [string, string][]): NewsCluster => ({
    category,
    label,
    relevance: "",
    relevance_kind: "rule",
    unread: 5,
    items: titles.map(([id, title]) => item(id, title)),
  });
  const source = (key: string, label: string) => ({
    source: key,
    label,
    ok: false,
    stale: false,
    fetched: 0,
    fresh: 0,
    duration_ms: 0,
    error: "HTTP 502",
    fail_streak: 0,
  });
  const sub = (id: string, label: string): Subscription => ({
    id,
    label,
    kind: "channel",
    enabled: true,
    unread: 0,
  });
  // Each list first with a repeated id and two empty ones, then anew with one of them again.
  const before = ["a", "a", "", ""];
  const after = ["b", "a"];
  const named = <T,>(ids: string[], tag: string, make: (id: string, name: string) => T) =>
    ids.map((id, i) => make(id, `${tag}${i}`));
  const read = (ids: string[], tag: string) => ({
    ...digest(),
    clusters: named(ids, tag, (id, name) =>
      cluster(
        id,
        name,
        named(ids, `${name}文`, (itemId, title) => [itemId, title]),
      ),
    ),
    sources: named(ids, `${tag}源`, source),
    keyword_hits: named(ids, tag, (keyword) => ({ keyword, count: 1 })),
    read_later: named(ids, `${tag}稍后`, item),
  });
  const texts = (id: string) => screen.queryAllByTestId(id).map((e) => e.textContent);

  it("shows only the newest digest's clusters, articles, sources, lists and subscriptions", async () => {
    api.digest.mockResolvedValue(read(before, "甲"));
    api.subscriptions.mockResolvedValue(named(before, "甲订阅", sub));
    api.markAllNewsRead.mockResolvedValue(sent({ ok: true }));
    await openPage();
    const reload = async (ids: string[], tag: string) => {
      api.digest.mockResolvedValue(read(ids, tag));
      api.subscriptions.mockResolvedValue(named(ids, `${tag}订阅`, sub));
      await act(async () => {
        fireEvent.click(screen.getByTestId("news.markAll"));
      });
    };
    fireEvent.click(screen.getByRole("tab", { name: "关注词" }));
    await reload(after, "乙");

    expect(texts("news.pill")).toEqual(["全部", "乙0 5", "乙1 5"]);
    expect(texts("news.item.title")).toEqual(["乙0文0", "乙0文1", "乙1文0", "乙1文1"]);
    expect(texts("news.sourceChip")).toEqual(["●乙源00", "●乙源10"]);
    expect(texts("news.band.detail").join()).not.toContain("甲");
    expect(texts("news.band.detail")).toHaveLength(2);
    expect(texts("news.subscription")).toEqual(["乙订阅0", "乙订阅1"]);
    expect(screen.getByTestId("news.side").textContent).toBe("b1 条a1 条");

    fireEvent.click(screen.getByRole("tab", { name: "稍后读" }));
    await reload(before, "甲");
    await reload(after, "乙");
    expect(screen.getByTestId("news.side").textContent).toMatch(/^乙稍后0[^甲]*乙稍后1[^甲]*$/);
  });
});

describe("sums too large to hold", () => {
  it("read — rather than Infinity", async () => {
    const huge = { unread: 1e308 };
    api.subscriptions.mockResolvedValue(subs().map((s) => ({ ...s, ...huge, kind: "category" })));
    const source = { source: "a", label: "甲", ok: true, stale: false, duration_ms: 0 };
    const figures = { fetched: 1e308, fresh: 0, error: null, fail_streak: 0 };
    api.digest.mockResolvedValue({
      ...digest(1e308),
      clusters: [digest(1e308).clusters[0]!, { ...digest(1e308).clusters[0]!, category: "macro" }],
      sources: [source, { ...source, source: "b" }].map((s) => ({ ...s, ...figures })),
    });
    await openPage();
    expect(screen.getByRole("tab", { name: "未读 —" })).toBeTruthy();
    expect(screen.getByTestId("news.band.summary").textContent).toBe(
      "2/2 正常 · 本轮抓取 — 条 · 无新增",
    );
    expect(screen.getByTestId("news.markAll").hasAttribute("disabled")).toBe(false);
  });
});

describe("keyword hits", () => {
  it("draw a count the engine did not send as —", async () => {
    api.digest.mockResolvedValue({
      ...digest(),
      keyword_hits: [
        { keyword: "原油", count: 12 },
        { keyword: "铜", count: null },
      ],
    });
    await openPage();
    fireEvent.click(screen.getByRole("tab", { name: "关注词" }));
    expect(screen.getByTestId("news.side").textContent).toBe("原油12 条铜— 条");
  });
});

describe("paging a cluster", () => {
  it("adds pages of 40 after the items shown until the total is reached", async () => {
    await openPage();
    const card = () => within(screen.getByTestId("news.cluster"));
    expect(card().getByTestId("news.cluster.count").textContent).toBe("12 / 55 条");

    api.clusterItems.mockResolvedValueOnce({ items: items(40, 12) });
    await act(async () => {
      fireEvent.click(card().getByText("展开更多（还有 43 条）"));
    });
    expect(api.clusterItems).toHaveBeenLastCalledWith("energy", 12, 40);
    expect(card().getByTestId("news.cluster.count").textContent).toBe("52 / 55 条");

    api.clusterItems.mockResolvedValueOnce({ items: items(3, 52) });
    await act(async () => {
      fireEvent.click(card().getByText("展开更多（还有 3 条）"));
    });
    expect(api.clusterItems).toHaveBeenLastCalledWith("energy", 52, 40);
    expect(card().getByTestId("news.cluster.count").textContent).toBe("55 条");
    expect(card().queryByTestId("news.cluster.more")).toBeNull();
  });

  it("expands only the card pressed when the engine sends two clusters of one category", async () => {
    const first = digest().clusters[0]!;
    const second = { ...first, label: "能源快讯", items: items(2, 90), total: undefined };
    api.digest.mockResolvedValue({ ...digest(), clusters: [first, second] });
    await openPage();
    api.clusterItems.mockResolvedValueOnce({ items: items(40, 12) });
    await act(async () => {
      fireEvent.click(screen.getByText("展开更多（还有 43 条）"));
    });
    const [expanded, other] = screen.getAllByTestId("news.cluster").map((c) => within(c));
    expect(expanded!.getByTestId("news.cluster.count").textContent).toBe("52 / 55 条");
    expect(other!.getAllByTestId("news.item.title").map((t) => t.textContent)).toEqual([
      "条目 90",
      "条目 91",
    ]);
  });

  it("keeps the button after a failed page", async () => {
    await openPage();
    // What a failed read hands back: an empty page.
    const standIn = markFallback({ items: [] }, { kind: "down", message: "x", status: null });
    api.clusterItems.mockResolvedValueOnce(standIn);
    await act(async () => {
      fireEvent.click(screen.getByText("展开更多（还有 43 条）"));
    });
    expect(screen.getByText("展开更多（还有 43 条）")).toBeTruthy();
  });

  // The engine's list lost items since the digest, or holds one article twice: the next page
  // brings nothing new, and asking again would bring the same.
  it.each([
    ["an empty page", []],
    ["a page of articles already shown", items(3, 49)],
  ])("stops offering more after %s the engine answers", async (_, page) => {
    await openPage();
    const card = () => within(screen.getByTestId("news.cluster"));
    api.clusterItems.mockResolvedValueOnce({ items: items(40, 12) });
    await act(async () => {
      fireEvent.click(card().getByText("展开更多（还有 43 条）"));
    });
    api.clusterItems.mockResolvedValueOnce({ items: page });
    await act(async () => {
      fireEvent.click(card().getByText("展开更多（还有 3 条）"));
    });
    expect(card().queryByTestId("news.cluster.more")).toBeNull();
    expect(card().getAllByTestId("news.item")).toHaveLength(52);
  });

  it("offers more again once a digest read later counts more articles", async () => {
    await openPage();
    const card = () => within(screen.getByTestId("news.cluster"));
    api.clusterItems.mockResolvedValueOnce({ items: items(40, 12) });
    await act(async () => {
      fireEvent.click(card().getByText("展开更多（还有 43 条）"));
    });
    api.clusterItems.mockResolvedValueOnce({ items: [] });
    await act(async () => {
      fireEvent.click(card().getByText("展开更多（还有 3 条）"));
    });
    const grown = digest();
    grown.clusters[0]!.total = 90;
    api.digest.mockResolvedValue(grown);
    await markAllRead(subs());
    expect(card().getByText("展开更多（还有 38 条）")).toBeTruthy();
  });
});

describe("engine text", () => {
  it("is shown as text, never as markup", async () => {
    const d = digest();
    d.clusters[0]!.items[0]!.title = '<img src=x onerror="alert(1)">';
    api.digest.mockResolvedValue(d);
    await openPage();
    expect(screen.getByText('<img src=x onerror="alert(1)">')).toBeTruthy();
    expect(document.querySelector("img")).toBeNull();
  });
});
