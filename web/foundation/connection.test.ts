import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { json, startFakeEngine, type FakeEngine } from "../e2e/fakeEngine/server";
import {
  apiErrors,
  authHeaders,
  clearApiError,
  classifyStatus,
  deleteRequest,
  failureOf,
  getApiBase,
  getApiErrors,
  getJson,
  getToken,
  isDesktopShell,
  isEngineAddress,
  normalizeBaseUrl,
  onReconnected,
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

describe("failure classes", () => {
  it.each([
    { status: 200, body: "", want: null },
    { status: 204, body: "", want: null },
    {
      status: 409,
      body: '{"error":"不在交易时段"}',
      want: { kind: "refused", status: 409, message: "409 X", error: "不在交易时段" },
    },
    {
      status: 400,
      body: '{"error":"  "}',
      want: { kind: "refused", status: 400, message: "400 X", error: null },
    },
    {
      status: 403,
      body: '{"error":{"code":1}}',
      want: { kind: "refused", status: 403, message: "403 X", error: null },
    },
    {
      status: 404,
      body: "<html>not here</html>",
      want: { kind: "refused", status: 404, message: "404 X", error: null },
    },
    {
      status: 429,
      body: "[]",
      want: { kind: "refused", status: 429, message: "429 X", error: null },
    },
    {
      status: 401,
      body: '{"error":"token expired"}',
      want: { kind: "unauthorized", message: "401 X" },
    },
    {
      status: 500,
      body: '{"error":"boom"}',
      want: { kind: "down", status: 500, message: "500 X" },
    },
    { status: 503, body: "", want: { kind: "down", status: 503, message: "503 X" } },
    { status: 302, body: "", want: { kind: "down", status: 302, message: "302 X" } },
  ])("HTTP $status with $body", ({ status, body, want }) => {
    expect(classifyStatus(status, "X", body)).toEqual(want);
  });
});

describe("requests against the engine", () => {
  let engine: FakeEngine;
  let events: ReturnType<typeof watchEvents>;

  beforeAll(async () => {
    engine = await startFakeEngine();
  });
  afterAll(() => engine.close());
  beforeEach(async () => {
    await engine.reset();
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
    expect(failureOf(fallback)).toEqual({ kind: "unauthorized", message: "401 Unauthorized" });
    expect(events.seen).toEqual({ unauthorized: 1, connFailed: 0 });
    expect(getApiErrors()).toMatchObject([
      { path: "/api/admin/users", message: "401 Unauthorized" },
    ]);
  });

  it("asks for a login on a 401 only while the token it was sent with is still stored", async () => {
    setToken("test-token-admin");
    let release = () => {};
    const gate = new Promise<void>((done) => (release = done));
    engine.on("GET", "/api/me", async () => {
      await gate;
      return json({ error: "unauthorized" }, 401);
    });
    const stale = getJson("/api/me", { username: "local" });
    await vi.waitFor(() => expect(engine.requests.map((r) => r.path)).toContain("/api/me"));
    // A password change stores a new token while the request is on its way.
    setToken("test-token-trader");
    release();
    expect(failureOf(await stale)).toMatchObject({ kind: "unauthorized" });
    expect(events.seen.unauthorized).toBe(0);
    expect(getApiErrors()).toMatchObject([{ path: "/api/me", message: "401 Unauthorized" }]);
    await getJson("/api/me", null);
    expect(events.seen.unauthorized).toBe(1);
  });

  it("raises conn-failed when the engine refuses the connection", async () => {
    engine.faults.down = true;
    const fallback = { live: false };
    const read = await getJson("/api/meta", fallback);
    expect(read).toBe(fallback);
    expect(failureOf(read)).toEqual({ kind: "down", status: null, message: expect.any(String) });
    await expect(sendJson("/api/me/capital", { method: "POST", body: "{}" })).resolves.toEqual({
      ok: false,
      failure: { kind: "down", status: null, message: expect.any(String) },
    });
    await expect(deleteRequest("/api/workbench/chat/sessions/c_1")).resolves.toBe(false);
    expect(events.seen).toEqual({ unauthorized: 0, connFailed: 3 });
    expect(getApiErrors().map((e) => e.path)).toEqual([
      "/api/meta",
      "/api/me/capital",
      "/api/workbench/chat/sessions/c_1",
    ]);
    engine.faults.down = false;
    const live = await getJson("/api/meta", null);
    expect(live).toMatchObject({ live: true });
    expect(failureOf(live)).toBeNull();
  });

  it.each([
    {
      fault: "serverError",
      read: "500 Internal Server Error",
      write: { kind: "down", status: 500, message: "500 Internal Server Error" },
    },
    { fault: "noContent", read: "回复是空的", write: null },
    { fault: "malformedJson", read: /JSON/, write: null },
  ] as const)("an answered $fault: a read falls back, a write says why", async (c) => {
    engine.faults[c.fault] = true;
    const read = await getJson("/api/chains", { chains: [] });
    expect(read).toEqual({ chains: [] });
    expect(failureOf(read)).toMatchObject({ kind: "down", message: c.read });
    const write = await sendJson("/api/workbench/prefs", { method: "PUT", body: "{}" });
    // A write is done when the engine answers 2xx, with no body or one that is not JSON.
    expect(write).toEqual(
      c.write
        ? { ok: false, failure: c.write }
        : { ok: true, data: null, size: expect.any(Number) },
    );
    expect(getApiErrors().map((e) => e.path)).toEqual(
      c.write ? ["/api/chains", "/api/workbench/prefs"] : ["/api/chains"],
    );
    expect(events.seen).toEqual({ unauthorized: 0, connFailed: 0 });
  });

  it("hands a refused write back with the engine's words and keeps it out of the registry", async () => {
    engine.on("POST", "/api/workbench/trade/positions/:key/close", () =>
      json({ error: "不在交易时段" }, 409),
    );
    engine.on("DELETE", "/api/admin/users/:uid", () => json({ detail: "x" }, 403));
    await expect(
      sendJson("/api/workbench/trade/positions/OPT1/close", { method: "POST", body: "{}" }),
    ).resolves.toEqual({
      ok: false,
      failure: { kind: "refused", status: 409, message: "409 Conflict", error: "不在交易时段" },
    });
    await expect(sendJson("/api/admin/users/u1", { method: "DELETE" })).resolves.toEqual({
      ok: false,
      failure: { kind: "refused", status: 403, message: "403 Forbidden", error: null },
    });
    expect(getApiErrors()).toEqual([]);
    expect(events.seen).toEqual({ unauthorized: 0, connFailed: 0 });
  });

  it("ends a request that gets no answer in time as down, and says so", async () => {
    engine.faults.slow = 2_000;
    await expect(sendJson("/api/meta", {}, 100)).resolves.toEqual({
      ok: false,
      failure: { kind: "down", status: null, message: "请求超时：0 秒没有回复" },
    });
    expect(getApiErrors()).toMatchObject([{ path: "/api/meta" }]);
    expect(events.seen).toEqual({ unauthorized: 0, connFailed: 1 });
  });

  it("asks every failed read again once the health answers, and forgets failed writes", async () => {
    const reconnected = vi.fn();
    const stop = onReconnected(reconnected);
    try {
      engine.faults.down = true;
      await getJson("/api/meta", null);
      await getJson("/api/signals?limit=50", null);
      await sendJson("/api/me/capital", { method: "POST", body: "{}" });
      await getJson("/api/health", null);
      expect(getApiErrors()).toHaveLength(4);
      expect(reconnected).not.toHaveBeenCalled();

      engine.faults.down = false;
      await getJson("/api/health", null);
      expect(reconnected).toHaveBeenCalledOnce();
      await vi.waitFor(() => expect(getApiErrors()).toEqual([]));
      const asked = engine.requests.map((r) => `${r.method} ${r.path}?${r.query}`);
      expect(asked).toEqual(
        expect.arrayContaining(["GET /api/meta?", "GET /api/signals?limit=50"]),
      );
      expect(asked).not.toContain("POST /api/me/capital?");
    } finally {
      stop();
    }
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
    expect(reply).toEqual({ ok: true, data: { got: { a: 1 } }, size: '{"got":{"a":1}}'.length });
    expect(last()).toMatchObject({ method: "POST", body: '{"a":1}' });
    expect(last().headers.authorization).toBe("Bearer test-token-trader");
  });
});
