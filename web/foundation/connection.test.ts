import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { json, startFakeEngine, type FakeEngine } from "../e2e/fakeEngine/server";
import {
  apiErrors,
  authHeaders,
  clearApiError,
  deleteRequest,
  getApiBase,
  getApiErrors,
  getJson,
  getToken,
  isDesktopShell,
  isEngineAddress,
  normalizeBaseUrl,
  recordApiError,
  sendJson,
  setApiBase,
  setToken,
  subscribeApiErrors,
  wsUrl,
} from "./connection";

function resetPage() {
  localStorage.clear();
  apiErrors.set([]);
  delete (window as { __TORVANE__?: unknown }).__TORVANE__;
}

/** Counts the window events raised while the test runs. */
function watchEvents() {
  const seen = { unauthorized: 0, connFailed: 0 };
  const onUnauthorized = () => seen.unauthorized++;
  const onConnFailed = () => seen.connFailed++;
  window.addEventListener("desk:unauthorized", onUnauthorized);
  window.addEventListener("desk:conn-failed", onConnFailed);
  return {
    seen,
    stop() {
      window.removeEventListener("desk:unauthorized", onUnauthorized);
      window.removeEventListener("desk:conn-failed", onConnFailed);
    },
  };
}

beforeEach(resetPage);

describe("engine address", () => {
  it.each([
    ["localhost:8000", "http://localhost:8000"],
    ["LOCALHOST", "http://LOCALHOST"],
    ["127.0.0.1", "http://127.0.0.1"],
    ["127.0.0.1:8000/", "http://127.0.0.1:8000"],
    ["https://engine.example.com///", "https://engine.example.com"],
    ["http://10.0.0.5:8000", "http://10.0.0.5:8000"],
    ["Custom+Scheme.1-x://host", "Custom+Scheme.1-x://host"],
    ["engine.example.com", "https://engine.example.com"],
    ["192.168.1.20:8000", "https://192.168.1.20:8000"],
    ["localhost.evil.com", "https://localhost.evil.com"],
    ["  engine.example.com/  ", "https://engine.example.com"],
    ["", ""],
    ["   ", ""],
    ["///", ""],
  ])("normalizeBaseUrl(%j) is %j", (typed, want) => {
    expect(normalizeBaseUrl(typed)).toBe(want);
  });

  it.each([
    ["", true],
    ["127.0.0.1:8000", true],
    ["engine.example.com", true],
    ["HTTPS://engine.example.com", true],
    ["ftp://engine.example.com", false],
    ["file:///etc/passwd", false],
    ["ws://127.0.0.1:8000", false],
    ["javascript:alert(1)//x", false],
  ])("isEngineAddress(%j) is %s", (typed, want) => {
    expect(isEngineAddress(typed)).toBe(want);
  });

  it.each([
    ["localhost:8000", "http://localhost:8000", "http://localhost:8000"],
    ["engine.example.com/", "https://engine.example.com", "https://engine.example.com"],
    ["  ", null, ""],
  ])("setApiBase(%j) stores %j", (typed, stored, base) => {
    setApiBase("http://old.example.com");
    setApiBase(typed);
    expect(localStorage.getItem("desk.apiBase")).toBe(stored);
    expect(getApiBase()).toBe(base);
  });

  // The build's default address is empty, so the shell's own default stands in for a non-empty one.
  it.each([
    {
      name: "stored address wins",
      stored: "localhost:9000",
      shell: true,
      want: "http://localhost:9000",
    },
    { name: "stored empty means own origin", stored: "", shell: true, want: "" },
    { name: "shell default", stored: null, shell: true, want: "http://127.0.0.1:8000" },
    { name: "browser default", stored: null, shell: false, want: "" },
  ])("getApiBase: $name", ({ stored, shell, want }) => {
    if (stored !== null) localStorage.setItem("desk.apiBase", stored);
    if (shell) (window as { __TORVANE__?: unknown }).__TORVANE__ = {};
    expect(getApiBase()).toBe(want);
    expect(isDesktopShell()).toBe(shell);
  });

  it.each([
    [" abc ", "abc", { Authorization: "Bearer abc" }],
    ["   ", null, {}],
    ["", null, {}],
  ])("setToken(%j) stores %j", (typed, stored, headers) => {
    setToken("old");
    setToken(typed);
    expect(localStorage.getItem("desk.token")).toBe(stored);
    expect(getToken()).toBe(stored ?? "");
    expect(authHeaders()).toEqual(headers);
  });

  it.each([
    {
      base: "https://e.example.com",
      token: "two words",
      path: "/ws/workbench/chat?session=s1",
      want: "wss://e.example.com/ws/workbench/chat?session=s1&token=two%20words",
    },
    {
      base: "http://localhost:8000",
      token: "a&b=c",
      path: "/ws/workbench/chat",
      want: "ws://localhost:8000/ws/workbench/chat?token=a%26b%3Dc",
    },
    {
      base: "http://localhost:8000",
      token: "",
      path: "/ws/workbench/chat",
      want: "ws://localhost:8000/ws/workbench/chat",
    },
    { base: "", token: "", path: "/ws/x", want: `ws://${location.host}/ws/x` },
  ])("wsUrl on $base with token $token", ({ base, token, path, want }) => {
    setApiBase(base);
    if (base === "") localStorage.setItem("desk.apiBase", "");
    setToken(token);
    expect(wsUrl(path)).toBe(want);
  });
});

describe("error registry", () => {
  it("keeps the first failure's time, replaces the message and skips repeats", () => {
    vi.useFakeTimers({ now: 1_000 });
    const listener = vi.fn();
    const stop = subscribeApiErrors(listener);
    try {
      recordApiError("/api/meta", new Error("500 Internal Server Error"));
      const first = getApiErrors();
      vi.setSystemTime(5_000);
      recordApiError("/api/meta", "401 Unauthorized");
      expect(getApiErrors()).toEqual([
        { path: "/api/meta", message: "401 Unauthorized", since: 1_000 },
      ]);
      expect(getApiErrors()).not.toBe(first);
      const second = getApiErrors();
      recordApiError("/api/meta", new Error("401 Unauthorized"));
      expect(getApiErrors()).toBe(second);
      expect(listener).toHaveBeenCalledTimes(2);
      clearApiError("/api/other");
      expect(listener).toHaveBeenCalledTimes(2);
      clearApiError("/api/meta");
      expect(getApiErrors()).toEqual([]);
      expect(listener).toHaveBeenCalledTimes(3);
    } finally {
      stop();
      vi.useRealTimers();
    }
  });
});

describe("requests against the engine", () => {
  let engine: FakeEngine;
  let events: ReturnType<typeof watchEvents>;

  beforeAll(async () => {
    engine = await startFakeEngine();
  });
  afterAll(() => engine.close());
  beforeEach(() => {
    engine.reset();
    setApiBase(engine.url);
    events = watchEvents();
  });
  afterEach(() => events.stop());

  const last = () => engine.requests.at(-1)!;

  it("sends the bearer token only when one is stored", async () => {
    await getJson("/api/meta", null);
    expect(last().headers.authorization).toBeUndefined();
    setToken("test-token-admin");
    await getJson("/api/meta", null);
    expect(last().headers.authorization).toBe("Bearer test-token-admin");
  });

  it("reads the address and token anew for every request", async () => {
    const other = await startFakeEngine();
    try {
      await getJson("/api/meta", null);
      setApiBase(other.url);
      await getJson("/api/meta", null);
      expect(engine.requests).toHaveLength(1);
      expect(other.requests).toHaveLength(1);
    } finally {
      await other.close();
    }
  });

  it("turns a 401 into the fallback, a login request and a registry entry", async () => {
    engine.faults.unauthorized = true;
    const fallback = { users: [] };
    await expect(getJson("/api/admin/users", fallback)).resolves.toBe(fallback);
    expect(events.seen).toEqual({ unauthorized: 1, connFailed: 0 });
    expect(getApiErrors()).toMatchObject([
      { path: "/api/admin/users", message: "401 Unauthorized" },
    ]);
  });

  it("raises conn-failed when the engine refuses the connection", async () => {
    engine.faults.down = true;
    await expect(getJson("/api/meta", "fallback")).resolves.toBe("fallback");
    await expect(sendJson("/api/me/capital", { method: "POST", body: "{}" })).resolves.toBe(null);
    await expect(deleteRequest("/api/workbench/chat/sessions/c_1")).resolves.toBe(false);
    expect(events.seen).toEqual({ unauthorized: 0, connFailed: 3 });
    expect(getApiErrors().map((e) => e.path)).toEqual([
      "/api/meta",
      "/api/me/capital",
      "/api/workbench/chat/sessions/c_1",
    ]);
    engine.faults.down = false;
    await expect(getJson("/api/meta", null)).resolves.toMatchObject({ live: true });
  });

  it.each([
    { fault: "serverError", message: "500 Internal Server Error" },
    { fault: "noContent", message: /JSON/ },
    { fault: "malformedJson", message: /JSON/ },
  ] as const)("records $fault with its message and no window event", async ({ fault, message }) => {
    engine.faults[fault] = true;
    await expect(getJson("/api/chains", "fallback")).resolves.toBe("fallback");
    await expect(sendJson("/api/workbench/prefs", { method: "PUT", body: "{}" })).resolves.toBe(
      null,
    );
    expect(getApiErrors()).toHaveLength(2);
    for (const entry of getApiErrors()) expect(entry.message).toMatch(message);
    expect(events.seen).toEqual({ unauthorized: 0, connFailed: 0 });
  });

  it("counts a 2xx DELETE as done without reading its body", async () => {
    engine.faults.noContent = true;
    await expect(deleteRequest("/api/workbench/chat/sessions/c_1")).resolves.toBe(true);
    expect(getApiErrors()).toEqual([]);
  });

  it("keys the registry by path and query and clears only on that key's success", async () => {
    vi.useFakeTimers({ now: 10_000, toFake: ["Date"] });
    try {
      engine.faults.serverError = true;
      await getJson("/api/signals?limit=80", null);
      await getJson("/api/signals?limit=50", null);
      vi.setSystemTime(20_000);
      engine.faults.serverError = false;
      engine.faults.malformedJson = true;
      await getJson("/api/signals?limit=80", null);
      expect(getApiErrors()).toMatchObject([
        { path: "/api/signals?limit=80", since: 10_000, message: expect.stringMatching(/JSON/) },
        { path: "/api/signals?limit=50", since: 10_000, message: "500 Internal Server Error" },
      ]);
      engine.faults.malformedJson = false;
      await getJson("/api/signals?limit=50", null);
      expect(getApiErrors().map((e) => e.path)).toEqual(["/api/signals?limit=80"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("sends the caller's method, body and headers over the token header", async () => {
    setToken("test-token-admin");
    engine.on("POST", "/api/echo", (req) => json({ got: req.json }));
    const reply = await sendJson("/api/echo", {
      method: "POST",
      body: '{"a":1}',
      headers: { "Content-Type": "application/json", Authorization: "Bearer test-token-trader" },
    });
    expect(reply).toEqual({ got: { a: 1 } });
    expect(last()).toMatchObject({ method: "POST", body: '{"a":1}' });
    expect(last().headers.authorization).toBe("Bearer test-token-trader");
  });
});
