import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { json, startFakeEngine, type FakeEngine } from "./server";

let engine: FakeEngine;

beforeAll(async () => {
  engine = await startFakeEngine();
});
afterAll(() => engine.close());
beforeEach(() => engine.reset());

const get = (path: string, headers: Record<string, string> = {}) =>
  fetch(engine.url + path, { headers });

/** The code of a failed connection, e.g. ECONNREFUSED. */
async function failure(path: string): Promise<string> {
  try {
    await get(path);
    return "connected";
  } catch (error) {
    const cause = (error as { cause?: { code?: string } }).cause;
    return cause?.code ?? String(error);
  }
}

describe("fake engine", () => {
  it("logs method, path, raw query, headers and body", async () => {
    await fetch(`${engine.url}/api/workbench/prefs?x=a%20b&y=1`, {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: '{"badge_mode":"dot"}',
    });
    expect(engine.requests).toMatchObject([
      {
        method: "PUT",
        path: "/api/workbench/prefs",
        query: "x=a%20b&y=1",
        body: '{"badge_mode":"dot"}',
        headers: { "content-type": "application/json" },
      },
    ]);
  });

  it("answers a preflight from any origin, Authorization included", async () => {
    const res = await fetch(`${engine.url}/api/me`, {
      method: "OPTIONS",
      headers: {
        Origin: "torvane://localhost",
        "Access-Control-Request-Method": "GET",
        "Access-Control-Request-Headers": "authorization,content-type",
      },
    });
    expect(res.status).toBe(204);
    expect(res.headers.get("access-control-allow-origin")).toBe("torvane://localhost");
    expect(res.headers.get("access-control-allow-headers")).toMatch(/authorization/i);
    expect(res.headers.get("access-control-allow-methods")).toMatch(/DELETE/);
  });

  it("answers me per token and refuses unknown tokens", async () => {
    const trader = await get("/api/me", { Authorization: "Bearer test-token-trader" });
    await expect(trader.json()).resolves.toMatchObject({ username: "trader", is_admin: false });
    expect((await get("/api/me", { Authorization: "Bearer forged" })).status).toBe(401);
    expect(
      (await get("/api/admin/users", { Authorization: "Bearer test-token-trader" })).status,
    ).toBe(403);
    engine.requireToken = true;
    expect((await get("/api/me")).status).toBe(401);
    expect((await get("/api/health")).status).toBe(200);
  });

  it("refuses connections while down and serves again afterwards", async () => {
    engine.faults.down = true;
    // The client's pooled connection is cut first; a fresh one is refused.
    expect(await failure("/api/health")).not.toBe("connected");
    expect(await failure("/api/health")).toBe("ECONNREFUSED");
    engine.faults.down = false;
    expect((await get("/api/health")).status).toBe(200);
  });

  it.each([
    { fault: "serverError", status: 500 },
    { fault: "noContent", status: 204 },
    { fault: "unauthorized", status: 401 },
  ] as const)("answers $status with $fault on", async ({ fault, status }) => {
    engine.faults[fault] = true;
    expect((await get("/api/meta")).status).toBe(status);
  });

  it("keeps health and login open while the token fault is on", async () => {
    engine.faults.unauthorized = true;
    expect((await get("/api/health")).status).toBe(200);
    const login = await fetch(`${engine.url}/api/login`, {
      method: "POST",
      body: JSON.stringify({ username: "admin", password: "test-pass" }),
    });
    expect(login.status).toBe(200);
  });

  it("sends a body that is not JSON with malformedJson on", async () => {
    engine.faults.malformedJson = true;
    const res = await get("/api/meta");
    await expect(res.json()).rejects.toThrow();
  });

  it("delays answers while slow", async () => {
    engine.faults.slow = 150;
    const start = Date.now();
    await get("/api/meta");
    expect(Date.now() - start).toBeGreaterThanOrEqual(140);
  });

  it("ends event streams while dropEvents is on", async () => {
    const res = await get("/api/events");
    expect(res.headers.get("content-type")).toMatch(/text\/event-stream/);
    expect(engine.eventStreams()).toBe(1);
    engine.faults.dropEvents = true;
    await expect(res.text()).resolves.toContain("retry:");
    expect(engine.eventStreams()).toBe(0);
    await expect((await get("/api/events")).text()).resolves.toBe("retry: 500\n\n");
  });

  it("streams pushed signals as named events", async () => {
    const res = await get("/api/events?token=test-token-admin");
    const reader = res.body!.pipeThrough(new TextDecoderStream()).getReader();
    const pushed = engine.pushSignal({ symbol: "CN.SHFE.au2612" });
    let text = "";
    while (!text.includes("event: signal")) text += (await reader.read()).value ?? "";
    while (!text.endsWith("\n\n")) text += (await reader.read()).value ?? "";
    expect(text).toContain(`data: ${JSON.stringify(pushed)}`);
    await reader.cancel();
    expect((await get("/api/events?token=forged")).status).toBe(401);
  });

  it("rewrites every read the same way with a hostile variant on, never a write", async () => {
    engine.on("GET", "/api/probe", () => json({ n: 1.5, at: 1_700_000_000, list: [{ s: "x" }] }));
    engine.on("PUT", "/api/probe", () => json({ n: 1.5 }));
    const read = async () => (await get("/api/probe")).json();

    engine.faults.hostile = "nullItems";
    expect(await read()).toEqual({ n: 1.5, at: 1_700_000_000, list: [null, { s: "x" }] });
    engine.faults.hostile = "textNumbers";
    expect(await read()).toEqual({ n: "1.5", at: "1700000000", list: [{ s: "x" }] });
    engine.faults.hostile = "farFuture";
    expect(await read()).toEqual({ n: 1.5, at: 1e13, list: [{ s: "x" }] });
    engine.faults.hostile = "wrongShape";
    const shaped = await read();
    expect(shaped).not.toEqual({ n: 1.5, at: 1_700_000_000, list: [{ s: "x" }] });
    expect(await read()).toEqual(shaped);
    expect(await (await fetch(engine.url + "/api/probe", { method: "PUT" })).json()).toEqual({
      n: 1.5,
    });

    await engine.reset();
    expect(engine.faults.hostile).toBeNull();
  });

  it("lets a test override a route until reset", async () => {
    engine.on("GET", "/api/workbench/news/:id", (req) => json({ id: req.params.id, mine: true }));
    await expect((await get("/api/workbench/news/a%2Fb")).json()).resolves.toEqual({
      id: "a/b",
      mine: true,
    });
    await engine.reset();
    expect((await get("/api/workbench/news/a%2Fb")).status).toBe(404);
    await expect((await get("/api/workbench/news/n_1")).json()).resolves.toMatchObject({
      id: "n_1",
    });
  });

  it("refuses, after a reset, a request sent to the address of before", async () => {
    const before = engine.url;
    await engine.reset();
    await expect(fetch(`${before}/api/me`)).rejects.toThrow();
    expect(engine.requests).toEqual([]);
    expect((await get("/api/me")).status).toBe(200);
  });

  it("keeps writes until reset", async () => {
    await fetch(`${engine.url}/api/watchlist/pin`, {
      method: "POST",
      body: JSON.stringify({ symbol: "CN.DCE.i2601" }),
    });
    const pinned = async () =>
      (
        (await (await get("/api/watchlist")).json()) as {
          markets: { entries: { symbol: string }[] }[];
        }
      ).markets[0]!.entries.map((e) => e.symbol);
    expect(await pinned()).toContain("CN.DCE.i2601");
    await engine.reset();
    expect(await pinned()).not.toContain("CN.DCE.i2601");
  });
});
