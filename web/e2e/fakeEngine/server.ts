// A stand-in for the engine, for tests and manual runs: answers every operation of the page's
// engine client over loopback, streams "signal" events, checks logins and bearer tokens, records
// every request and can be switched into the ways a real engine fails.

import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import {
  createServer as createListener,
  type AddressInfo,
  type Server as Listener,
  type Socket,
} from "node:net";
import type { Signal } from "../../foundation/records";
import { hostileReply, type HostileVariant } from "./hostile";
import { EngineState, engineRoutes, testUsers } from "./routes";
import type { FakeHandler, FakeReply, FakeRequest, FakeUser, LoggedRequest } from "./types";

export { testUsers } from "./routes";
export type { FakeHandler, FakeReply, FakeRequest, FakeUser, LoggedRequest } from "./types";
export { json } from "./types";

/** Ways to make the engine misbehave; `reset()` turns them all off. */
export interface Faults {
  /** Refuse connections: the port stops listening and open connections are cut. */
  down: boolean;
  /** Delay every answer by this many milliseconds (0: answer at once). */
  slow: number;
  /**
   * Extra delay of single routes, keyed "METHOD /api/path"; a function decides per request,
   * so that one query can be answered after a later one.
   */
  routeDelays: Record<string, number | ((req: LoggedRequest) => number)>;
  /** Answer 401 to everything but the health and login requests. */
  unauthorized: boolean;
  /** Answer 500. */
  serverError: boolean;
  /** Answer 204 without a body. */
  noContent: boolean;
  /** Answer 200 with a body that is not JSON. */
  malformedJson: boolean;
  /** Take every request and never answer it (the event stream too), as a hung engine does. */
  hang: boolean;
  /** Cut the event stream: open streams end and new ones end right after their headers. */
  dropEvents: boolean;
  /** Write the keys of every JSON object in a reply in reverse order, as another serialiser might. */
  reverseKeys: boolean;
  /** Rewrite the JSON of every successful read with this variant of hostile replies. */
  hostile: HostileVariant | null;
}

export interface FakeEngine {
  /**
   * "http://127.0.0.1:PORT", without a trailing slash. Each reset moves the engine to a new port,
   * so read it after the reset.
   */
  readonly url: string;
  server: Server;
  requests: LoggedRequest[];
  faults: Faults;
  /** When true, requests without a token are refused like a wrong token. */
  requireToken: boolean;
  users: readonly FakeUser[];
  state: EngineState;
  /** Answers one route ("/api/x" or "/api/x/:id") with the handler until `reset()`. */
  on(method: string, pathname: string, handler: FakeHandler): void;
  /** Sends a "signal" event to every open stream and adds the signal to the list. */
  pushSignal(signal?: Partial<Signal>): Signal;
  /** Sends an event with any name and raw data text. */
  pushEvent(event: string, data: string): void;
  /** Number of open event streams. */
  eventStreams(): number;
  /**
   * Cuts every open connection. A closed browser context can still have a request on the wire
   * (Chromium's network service outlives the context's close), which must not land in the next
   * test's log.
   */
  disconnect(): void;
  /**
   * Forgets every write, fault, override and logged request, and listens on a new port: a page of
   * an earlier test whose request is still under way (Chromium sends a GET again when its
   * connection is cut) finds its port closed instead of landing in this test's log.
   */
  reset(): Promise<void>;
  close(): Promise<void>;
}

const OPEN_PATHS = new Set(["/api/health", "/api/login"]);
const LOCK_AFTER_FAILED_LOGINS = 5;

interface Route {
  method: string;
  parts: string[];
  params: number;
  handler: FakeHandler;
}

function compile(key: string, handler: FakeHandler): Route {
  const [method = "GET", pattern = "/"] = key.split(" ");
  const parts = pattern.split("/");
  return {
    method: method.toUpperCase(),
    parts,
    params: parts.filter((p) => p.startsWith(":")).length,
    handler,
  };
}

function match(route: Route, method: string, segments: string[]): Record<string, string> | null {
  if (route.method !== method || route.parts.length !== segments.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < segments.length; i++) {
    const part = route.parts[i]!;
    let value: string;
    try {
      value = decodeURIComponent(segments[i]!);
    } catch {
      return null;
    }
    if (part.startsWith(":")) params[part.slice(1)] = value;
    else if (part !== value) return null;
  }
  return params;
}

function findRoute(routes: Route[], method: string, path: string) {
  const segments = path.split("/");
  for (const route of routes) {
    const params = match(route, method, segments);
    if (params) return { route, params };
  }
  return null;
}

// Literal routes win over routes with parameters ("/news/digest" before "/news/:id").
const byParams = (a: Route, b: Route) => a.params - b.params;

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((done) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => done(Buffer.concat(chunks).toString("utf8")));
    req.on("error", () => done(""));
  });
}

function corsHeaders(req: IncomingMessage): Record<string, string> {
  return {
    "Access-Control-Allow-Origin": req.headers.origin ?? "*",
    "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE, OPTIONS",
    "Access-Control-Allow-Headers":
      req.headers["access-control-request-headers"] ?? "Authorization, Content-Type",
    "Access-Control-Max-Age": "600",
    Vary: "Origin",
  };
}

function reversedKeys(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(reversedKeys);
  if (typeof value !== "object" || value === null) return value;
  return Object.fromEntries(
    Object.entries(value)
      .reverse()
      .map(([k, v]) => [k, reversedKeys(v)]),
  );
}

function send(
  req: IncomingMessage,
  res: ServerResponse,
  reply: FakeReply,
  reverseKeys = false,
): void {
  if (res.destroyed || res.headersSent) return;
  const status = reply.status ?? 200;
  const headers: Record<string, string> = { ...corsHeaders(req), ...reply.headers };
  let body = reply.body;
  if (body === undefined && reply.json !== undefined && status !== 204) {
    body = JSON.stringify(reverseKeys ? reversedKeys(reply.json) : reply.json);
    headers["Content-Type"] ??= "application/json; charset=utf-8";
  }
  res.writeHead(status, headers);
  if (reply.bodyAfter) {
    res.flushHeaders();
    void reply.bodyAfter.then(() => res.end(status === 204 ? undefined : body));
    return;
  }
  res.end(status === 204 ? undefined : body);
}

function parseJson(text: string): unknown {
  try {
    return text ? JSON.parse(text) : undefined;
  } catch {
    return undefined;
  }
}

function bearer(req: IncomingMessage): string | null {
  const header = req.headers.authorization;
  if (!header) return null;
  const m = /^Bearer\s+(.*)$/i.exec(header);
  return m ? m[1]!.trim() : "";
}

const delay = (ms: number) => new Promise((done) => setTimeout(done, ms));

export async function startFakeEngine(): Promise<FakeEngine> {
  let state = new EngineState();
  const buildRoutes = () =>
    Object.entries({ ...engineRoutes(state), "POST /api/login": (r: FakeRequest) => login(r.json) })
      .map(([k, h]) => compile(k, h))
      .sort(byParams);
  let routes = buildRoutes();
  let overrides: Route[] = [];
  const requests: LoggedRequest[] = [];
  const sockets = new Set<Socket>();
  const streams = new Set<ServerResponse>();
  let signalCounter = 0;
  let listener: Listener | null = null;
  /** Counts openings and closings of the listener: only the latest opening may stand. */
  let listens = 0;
  let port = 0;
  let down = false;
  let dropEvents = false;
  let closed = false;
  /** Counts resets: a request that began before the last one belongs to an earlier test. */
  let generation = 0;

  const userOfToken = (token: string | null): FakeUser | undefined =>
    token === null ? undefined : testUsers.find((u) => u.token === token);

  /** The user a request acts as, or a refusal. */
  function authorise(token: string | null): FakeUser | "refused" {
    if (token === null) return engine.requireToken ? "refused" : testUsers[0]!;
    return userOfToken(token) ?? "refused";
  }

  function openStream(req: IncomingMessage, res: ServerResponse, query: URLSearchParams): void {
    const token = query.get("token");
    if (faults.unauthorized || authorise(token) === "refused") {
      send(req, res, { status: 401, json: { error: "unauthorized" } });
      return;
    }
    res.writeHead(200, {
      ...corsHeaders(req),
      "Content-Type": "text/event-stream; charset=utf-8",
      "Cache-Control": "no-cache",
      Connection: "keep-alive",
    });
    // A short retry keeps reconnection tests quick.
    res.write("retry: 500\n\n");
    if (dropEvents) {
      res.end();
      return;
    }
    streams.add(res);
    res.on("close", () => streams.delete(res));
  }

  function login(body: unknown): FakeReply {
    if (state.failedLogins >= LOCK_AFTER_FAILED_LOGINS) {
      return { status: 429, json: { error: "too many attempts" } };
    }
    const fields = (typeof body === "object" && body !== null ? body : {}) as Record<
      string,
      unknown
    >;
    const user = testUsers.find(
      (u) => u.username === fields.username && u.password === fields.password,
    );
    if (!user) {
      state.failedLogins++;
      return { status: 401, json: { error: "wrong user name or password" } };
    }
    state.failedLogins = 0;
    return { json: { token: user.token, username: user.username, uid: user.uid } };
  }

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? "/", "http://fake.engine");
    const method = (req.method ?? "GET").toUpperCase();
    const began = generation;
    const body = await readBody(req);
    if (began !== generation) {
      res.destroy();
      return;
    }
    const logged: LoggedRequest = {
      method,
      path: url.pathname,
      query: url.search.replace(/^\?/, ""),
      headers: req.headers,
      body,
    };
    requests.push(logged);
    if (method === "OPTIONS") {
      send(req, res, { status: 204 });
      return;
    }
    // The connection stays open until the client gives up or the next reset cuts it.
    if (faults.hang) return;
    if (faults.slow > 0) await delay(faults.slow);
    const routeDelay = faults.routeDelays[`${method} ${url.pathname}`];
    const extra = typeof routeDelay === "function" ? routeDelay(logged) : routeDelay;
    if (extra) await delay(extra);
    if (res.destroyed) return;
    // A delayed request of an earlier test must not act on this test's state.
    if (began !== generation) {
      res.destroy();
      return;
    }

    const path = url.pathname;
    if (path === "/api/events" && method === "GET") {
      openStream(req, res, url.searchParams);
      return;
    }
    const token = bearer(req);
    const actor = authorise(token);
    if (!OPEN_PATHS.has(path) && (faults.unauthorized || actor === "refused")) {
      send(req, res, { status: 401, json: { error: "unauthorized" } });
      return;
    }
    if (faults.serverError) return send(req, res, { status: 500, json: { error: "boom" } });
    if (faults.noContent) return send(req, res, { status: 204 });
    if (faults.malformedJson) {
      return send(req, res, {
        body: '{"live": tru',
        headers: { "Content-Type": "application/json" },
      });
    }
    const parsed = parseJson(body);
    const found = findRoute(overrides, method, path) ?? findRoute(routes, method, path);
    if (!found) return send(req, res, { status: 404, json: { error: "no such route" } });
    const request: FakeRequest = {
      method,
      path,
      query: url.searchParams,
      params: found.params,
      headers: req.headers,
      body,
      json: parsed,
      user: actor === "refused" ? testUsers[0]! : actor,
    };
    try {
      const reply = await found.route.handler(request);
      const readOk = method === "GET" && (reply.status ?? 200) < 300 && reply.json !== undefined;
      const variant = faults.hostile;
      const sent =
        readOk && variant ? { ...reply, json: hostileReply(variant, reply.json, path) } : reply;
      send(req, res, sent, faults.reverseKeys);
    } catch (error) {
      send(req, res, { status: 500, json: { error: String(error) } });
    }
  }

  const server = createServer((req, res) => {
    void handle(req, res);
  });
  server.on("connection", (socket) => {
    if (down) {
      socket.destroy();
      return;
    }
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });

  function cutConnections(): void {
    for (const res of streams) res.destroy();
    streams.clear();
    for (const socket of sockets) socket.destroy();
    sockets.clear();
  }

  function setDown(value: boolean): void {
    if (value === down || closed) return;
    down = value;
    if (value) {
      stopListening();
      cutConnections();
    } else {
      void listen(port);
    }
  }

  const faults: Faults = {
    get down() {
      return down;
    },
    set down(value: boolean) {
      setDown(value);
    },
    slow: 0,
    routeDelays: {},
    unauthorized: false,
    serverError: false,
    noContent: false,
    malformedJson: false,
    hang: false,
    reverseKeys: false,
    hostile: null,
    get dropEvents() {
      return dropEvents;
    },
    set dropEvents(value: boolean) {
      dropEvents = value;
      if (value) {
        for (const res of streams) res.end();
        streams.clear();
      }
    },
  };

  function pushEvent(event: string, data: string): void {
    const text = `event: ${event}\n${data
      .split("\n")
      .map((line) => `data: ${line}`)
      .join("\n")}\n\n`;
    for (const res of streams) res.write(text);
  }

  /** Accepts connections on a port (0: a new one) and hands them to the HTTP server. */
  async function listen(on: number): Promise<void> {
    const asked = ++listens;
    const next = createListener((socket) => server.emit("connection", socket));
    await new Promise<void>((done, fail) => {
      next.once("error", fail);
      next.listen(on, "127.0.0.1", done);
    });
    // Taken down, closed or moved again while this one was opening.
    if (asked !== listens || down || closed) {
      next.close();
      return;
    }
    listener = next;
    port = (next.address() as AddressInfo).port;
  }

  function stopListening(): void {
    listens++;
    listener?.close();
    listener = null;
  }

  await listen(0);
  const keepAlive = setInterval(() => {
    for (const res of streams) res.write(": keep-alive\n\n");
  }, 15_000);
  keepAlive.unref();

  const engine: FakeEngine = {
    get url() {
      return `http://127.0.0.1:${port}`;
    },
    server,
    requests,
    faults,
    requireToken: false,
    users: testUsers,
    get state() {
      return state;
    },
    on(method, pathname, handler) {
      overrides = [compile(`${method} ${pathname}`, handler), ...overrides].sort(byParams);
    },
    pushSignal(partial = {}) {
      signalCounter++;
      const firedAt = Math.floor(Date.now() / 1000);
      const signal: Signal = {
        rule_id: "trend-pullback-m15",
        symbol: "CN.INE.sc2612",
        direction: "long",
        timeframe: "15m",
        fired_at: firedAt,
        trigger_price: 580.2,
        dedup_key: `SC:trend-pullback:push-${signalCounter}`,
        context: { ema20: 576.1, rsi14: 57.3, atr14: 6.1, vol_ratio: 1.5 },
        role_bars: {},
        tentative: false,
        priority: "high",
        trading_day: "2026-10-15",
        ...partial,
      };
      state.signals.unshift(signal);
      pushEvent("signal", JSON.stringify(signal));
      return signal;
    },
    pushEvent,
    eventStreams: () => streams.size,
    disconnect: cutConnections,
    async reset() {
      generation++;
      stopListening();
      cutConnections();
      down = false;
      Object.assign(faults, {
        slow: 0,
        routeDelays: {},
        unauthorized: false,
        serverError: false,
        noContent: false,
        malformedJson: false,
        hang: false,
        dropEvents: false,
        reverseKeys: false,
        hostile: null,
      });
      engine.requireToken = false;
      requests.length = 0;
      overrides = [];
      signalCounter = 0;
      state = new EngineState();
      routes = buildRoutes();
      await listen(0);
    },
    close() {
      closed = true;
      clearInterval(keepAlive);
      stopListening();
      cutConnections();
      server.closeAllConnections();
      return Promise.resolve();
    },
  };
  return engine;
}
