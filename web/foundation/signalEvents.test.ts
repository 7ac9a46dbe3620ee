import { renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TestEventSource } from "../e2e/fakeEngine/eventSource";
import { fakeEngineForEdgeTests } from "../e2e/fakeEngine/unitEdge";
import { apiErrors, getApiErrors, setToken } from "./connection";
import type { Signal } from "./records";
import { useSignalEvents } from "./signalEvents";

const engine = await fakeEngineForEdgeTests();
beforeEach(() => {
  vi.stubGlobal("EventSource", TestEventSource);
});
afterEach(() => {
  vi.unstubAllGlobals();
});

const streamRequests = () => engine.requests.filter((r) => r.path === "/api/events");

async function mountStream(handler: (s: Signal) => void) {
  const view = renderHook(({ onSignal }) => useSignalEvents(onSignal), {
    initialProps: { onSignal: handler },
  });
  await waitFor(() => expect(engine.eventStreams()).toBe(1));
  return view;
}

describe("useSignalEvents", () => {
  it("passes pushed signals to the latest handler without reopening the stream", async () => {
    const first = vi.fn();
    const second = vi.fn();
    const view = await mountStream(first);
    const pushed = engine.pushSignal({ symbol: "CN.SHFE.au2612" });
    await waitFor(() => expect(first).toHaveBeenCalledWith(pushed));

    view.rerender({ onSignal: second });
    engine.pushSignal();
    await waitFor(() => expect(second).toHaveBeenCalledTimes(1));
    expect(first).toHaveBeenCalledTimes(1);
    expect(streamRequests()).toHaveLength(1);

    view.unmount();
    await waitFor(() => expect(engine.eventStreams()).toBe(0));
  });

  it("carries the token in the query and sends no Authorization header", async () => {
    setToken("test-token-trader");
    const view = await mountStream(() => undefined);
    expect(streamRequests()[0]).toMatchObject({ query: "token=test-token-trader" });
    expect(streamRequests()[0]!.headers.authorization).toBeUndefined();
    view.unmount();
  });

  it("records a bad event, skips it and clears the entry on the next good one", async () => {
    const handler = vi.fn();
    const view = await mountStream(handler);
    engine.pushEvent("signal", "{not json");
    await waitFor(() =>
      expect(getApiErrors()).toMatchObject([
        { path: "/api/events", message: "信号事件不是合法 JSON" },
      ]),
    );
    engine.pushEvent("heartbeat", "{not json either");
    engine.pushEvent("signal", "[1,2]");
    await waitFor(() => expect(getApiErrors()[0]?.message).toBe("信号事件格式不符"));
    apiErrors.set([]);
    // A record, but without the symbol and key every reader of a signal needs.
    engine.pushEvent("signal", JSON.stringify({ rule_id: "r", symbol: null, context: null }));
    await waitFor(() => expect(getApiErrors()[0]?.message).toBe("信号事件格式不符"));
    expect(handler).not.toHaveBeenCalled();

    engine.pushSignal();
    await waitFor(() => expect(handler).toHaveBeenCalledTimes(1));
    expect(getApiErrors()).toEqual([]);
    view.unmount();
  });

  it("does nothing where the platform has no event-stream client", () => {
    vi.stubGlobal("EventSource", undefined);
    const view = renderHook(() => useSignalEvents(() => undefined));
    view.unmount();
    expect(streamRequests()).toEqual([]);
  });
});
