import { act, renderHook } from "@testing-library/react";

import { api } from "../../foundation/api";
import { decode } from "../../foundation/decode";
import { SignalPage, type Signal } from "../../foundation/records";
import { markReadLocally, mergeOlderPage, useSignalRail } from "./useSignalRail";

const signal = (dedup_key: string, read?: boolean) => ({ dedup_key, read }) as Signal;
const page = (keys: string[], over: Partial<SignalPage> = {}): SignalPage => ({
  total: 10,
  offset: 0,
  limit: 200,
  has_older: true,
  signals: keys.map((k) => signal(k)),
  first_at: null,
  last_at: null,
  unread: 2,
  ...over,
});

it("keeps the held copy of a repeated signal and takes the older page's fields", () => {
  const held = page(["a", "b"]);
  held.signals = [
    { ...signal("a"), fired_at: 15 },
    { ...signal("b", true), fired_at: 20 },
  ];
  const older = page(["b", "c"], { offset: 200, has_older: false });
  older.signals = [
    { ...signal("b"), fired_at: 20 },
    { ...signal("c"), fired_at: 10 },
  ];
  const merged = mergeOlderPage(held, older);
  expect(merged.signals.map((s) => [s.dedup_key, s.read])).toEqual([
    ["b", true],
    ["a", undefined],
    ["c", undefined],
  ]);
  expect(merged).toMatchObject({ offset: 200, has_older: false });
});

it.each([
  [2, 1],
  [0, 0],
  [null, null],
  [undefined, null],
])("marking a signal read lowers unread %s to %s", (unread, want) => {
  const next = markReadLocally(page(["a", "b"], { unread }), "b");
  expect(next.unread).toBe(want);
  expect(next.signals.map((s) => s.read)).toEqual([undefined, true]);
});

describe("useSignalRail", () => {
  it("takes an older page the engine sends without its offset as the one it asked for", async () => {
    vi.spyOn(api, "signals").mockResolvedValue(page(["c"], { offset: null }));
    const { result } = renderHook(() => useSignalRail());
    act(() => result.current.setPage(page(["a", "b"])));
    expect(result.current.onFirstPage()).toBe(true);
    await act(async () => result.current.loadOlder());
    expect(api.signals).toHaveBeenCalledWith(200, expect.objectContaining({ offset: 2 }));
    // Not the first page: the timer's reload would drop the older signals just loaded.
    expect(result.current.onFirstPage()).toBe(false);
    expect(result.current.page?.offset).toBe(2);
  });

  it("stays loading until the last of overlapping reloads has answered", async () => {
    const replies: ((page: SignalPage) => void)[] = [];
    vi.spyOn(api, "signals").mockImplementation(
      () => new Promise<SignalPage>((resolve) => replies.push(resolve)),
    );
    const { result } = renderHook(() => useSignalRail());
    act(() => result.current.loadFirstPage());
    act(() => result.current.setFilters({ rule: "breakout" }));
    expect(replies).toHaveLength(2);
    await act(async () => replies[0]!(page(["old"])));
    expect(result.current.replacing).toBe(true);
    expect(result.current.page).toBeNull();
    await act(async () => replies[1]!(page(["new"])));
    expect(result.current.replacing).toBe(false);
    expect(result.current.page?.signals.map((s) => s.dedup_key)).toEqual(["new"]);
  });

  it.each([
    ["took", { ok: true, data: null }, ["a"], 2],
    ["refused", { ok: false, failure: { kind: "down", message: "x", status: null } }, [], 3],
  ] as const)(
    "a signal opened while a reload was on its way, a mark the engine %s, reads as the engine has it",
    async (_name, sent, wantRead, wantUnread) => {
      const replies: ((page: SignalPage) => void)[] = [];
      vi.spyOn(api, "signals").mockImplementation(
        () => new Promise<SignalPage>((resolve) => replies.push(resolve)),
      );
      vi.spyOn(api, "markSignalsRead").mockResolvedValue(sent);
      const { result } = renderHook(() => useSignalRail());
      act(() => result.current.setPage(page(["a", "b"])));
      act(() => result.current.loadFirstPage());
      await act(async () => result.current.markRead(signal("a")));
      // The engine read the list before it heard of the mark.
      await act(async () => replies[0]!(page(["new", "a", "b"], { unread: 3 })));
      const read = result.current.page?.signals.filter((s) => s.read).map((s) => s.dedup_key);
      expect(read).toEqual(wantRead);
      expect(result.current.page?.unread).toBe(wantUnread);
    },
  );

  it.each([
    [123, 123],
    ["k1", "k1"],
  ])("marks a signal the engine sent with key %j read under that key", async (key, want) => {
    const read = decode(SignalPage, { signals: [{ dedup_key: key, symbol: "X", fired_at: 1 }] });
    vi.spyOn(api, "markSignalsRead").mockResolvedValue({ ok: true, data: null });
    const { result } = renderHook(() => useSignalRail());
    act(() => result.current.setPage(read.ok ? read.value : page([])));
    await act(async () => result.current.markRead(result.current.page!.signals[0]!));
    expect(api.markSignalsRead).toHaveBeenLastCalledWith([want]);
  });

  it.each([
    ["before", true],
    ["after", false],
  ])(
    "reads the first page again when an event's reload answers %s a page handed in",
    async (_when, reloadFirst) => {
      const replies: ((page: SignalPage) => void)[] = [];
      vi.spyOn(api, "signals").mockImplementation(
        () => new Promise<SignalPage>((resolve) => replies.push(resolve)),
      );
      const { result } = renderHook(() => useSignalRail());
      // The desk's initial read is on its way when a signal event asks for a reload.
      act(() => result.current.loadFirstPage());
      if (reloadFirst) await act(async () => replies[0]!(page(["fresh", "old"])));
      act(() => result.current.setPage(page(["old"])));
      if (!reloadFirst) await act(async () => replies[0]!(page(["fresh", "old"])));
      expect(replies).toHaveLength(2);
      await act(async () => replies[1]!(page(["fresh", "old"])));
      expect(result.current.page?.signals.map((s) => s.dedup_key)).toEqual(["fresh", "old"]);
    },
  );
});
