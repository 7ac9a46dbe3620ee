// Test helper: answers the page's engine requests from a small route table through a stubbed
// fetch, and keeps a log of what was sent.

export interface SentRequest {
  method: string;
  url: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

export type Answer = { status: number; body?: unknown } | { network: true };
export type Route = (request: SentRequest) => Answer | Promise<Answer>;

export const ok = (body: unknown = { ok: true }): Answer => ({ status: 200, body });
/** A write taken without a reply body. */
export const noContent: Answer = { status: 204 };
export const refuse = (status: number): Answer => ({ status, body: { error: "refused" } });

export const baseUser = {
  uid: "u_admin",
  username: "admin",
  role: "admin",
  is_admin: true,
  perms: { rules: 1, paper: 1, ai: 1, capital: 1 },
  labels: {},
  book: { equity: 79612.8, initial_cash: 80000, positions: 3, live: true },
};

export function stubEngine(routes: Record<string, Route | Answer>) {
  const sent: SentRequest[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input);
    const path = url.replace(/^https?:\/\/[^/]+/, "").split("?")[0] ?? "";
    const headers = { ...(init.headers as Record<string, string> | undefined) };
    const text = typeof init.body === "string" ? init.body : undefined;
    const request: SentRequest = {
      method: init.method ?? "GET",
      url,
      path,
      headers,
      body: text === undefined ? undefined : JSON.parse(text),
    };
    sent.push(request);
    const route = routes[`${request.method} ${path}`];
    const answer = typeof route === "function" ? await route(request) : route;
    if (!answer) return new Response(JSON.stringify({ error: "not found" }), { status: 404 });
    if ("network" in answer) throw new TypeError("Failed to fetch");
    return new Response(answer.body === undefined ? null : JSON.stringify(answer.body), {
      status: answer.status,
      statusText: answer.status >= 200 && answer.status < 300 ? "OK" : "Refused",
    });
  });
  vi.stubGlobal("fetch", fetchMock);
  return {
    sent,
    writes: () => sent.filter((r) => r.method !== "GET"),
    to: (method: string, path: string) =>
      sent.filter((r) => r.method === method && r.path === path),
  };
}

/** Lets the stubbed replies, their bodies and the state updates after them run out. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await new Promise((done) => setTimeout(done, 0));
}
