import { render, waitFor } from "@testing-library/react";

import type { CurrentUser } from "./records";

const admin: CurrentUser = {
  uid: "u1",
  username: "ada",
  role: "admin",
  is_admin: true,
  perms: { rules: 0, paper: 0, ai: 0, capital: 0 },
  labels: {},
};
const member: CurrentUser = {
  ...admin,
  uid: "u2",
  username: "bo",
  role: "member",
  is_admin: false,
  perms: { rules: 1, paper: 0, ai: 1, capital: 0 },
};

// The store is module-level: every test gets a fresh page.
async function freshStore() {
  vi.resetModules();
  return import("./me");
}

function answerMe(reply: () => Response | Promise<Response>) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL) => {
    expect(String(input)).toMatch(/\/api\/me$/);
    return reply();
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

const jsonReply = (value: unknown) => new Response(JSON.stringify(value), { status: 200 });

afterEach(() => vi.unstubAllGlobals());

describe("hasPermission", () => {
  it.each([
    ["nobody yet", null, "ai", false],
    ["admin without flags", admin, "capital", true],
    ["member with the flag", member, "ai", true],
    ["member without the flag", member, "paper", false],
  ] as const)("%s", async (_, user, name, want) => {
    const { hasPermission } = await freshStore();
    expect(hasPermission(user, name)).toBe(want);
  });
});

describe("refreshMe", () => {
  it("shares one request among concurrent callers and caches the reply", async () => {
    const fetchMock = answerMe(() => jsonReply(member));
    const { refreshMe, getCurrentUser } = await freshStore();
    const [a, b] = await Promise.all([refreshMe(), refreshMe()]);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(a).toEqual(member);
    expect(b).toBe(a);
    expect(getCurrentUser()).toEqual(member);
  });

  it("asks again once the previous request has settled", async () => {
    const fetchMock = answerMe(() => jsonReply(member));
    const { refreshMe } = await freshStore();
    await refreshMe();
    await refreshMe();
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["no engine", () => Promise.reject(new TypeError("Failed to fetch"))],
    ["a refused token", () => new Response("{}", { status: 401 })],
  ])("caches the offline user with %s", async (_, reply) => {
    answerMe(reply);
    const { refreshMe, hasPermission } = await freshStore();
    const user = await refreshMe();
    expect(user.username).toBe("local");
    expect(hasPermission(user, "ai")).toBe(false);
  });
});

describe("a user the engine has named", () => {
  it.each([
    ["no engine", () => Promise.reject(new TypeError("Failed to fetch"))],
    ["a server error", () => new Response("{}", { status: 502 })],
  ])("stays through a failed read with %s", async (_, failing) => {
    let reply: () => Response | Promise<Response> = () => jsonReply(member);
    answerMe(() => reply());
    const { refreshMe, getCurrentUser } = await freshStore();
    await refreshMe();
    reply = failing;
    expect((await refreshMe()).username).toBe("bo");
    expect(getCurrentUser()?.username).toBe("bo");
  });

  it("replaces the offline user once the engine is back", async () => {
    let reply: () => Response | Promise<Response> = () =>
      Promise.reject(new TypeError("Failed to fetch"));
    const fetchMock = answerMe(() => reply());
    const { useMe } = await freshStore();
    function Name() {
      return <span>{useMe()?.username}</span>;
    }
    const view = render(<Name />);
    await waitFor(() => expect(view.container.textContent).toBe("local"));
    reply = () => jsonReply(member);
    window.dispatchEvent(new CustomEvent("desk:reconnected"));
    await waitFor(() => expect(view.container.textContent).toBe("bo"));
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});

describe("useMe", () => {
  it("makes one request for three components mounted together, and all see the user", async () => {
    const fetchMock = answerMe(() => jsonReply(member));
    const { useMe, usePermission, useIsAdmin } = await freshStore();
    function Probe() {
      const me = useMe();
      const ai = usePermission("ai");
      const isAdmin = useIsAdmin();
      return <span>{`${me?.username ?? "none"} ${ai} ${isAdmin}`}</span>;
    }
    const view = render(
      <>
        <Probe />
        <Probe />
        <Probe />
      </>,
    );
    expect(view.container.textContent).toBe("none false false".repeat(3));
    await waitFor(() => expect(view.container.textContent).toBe("bo true false".repeat(3)));
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it("does not ask again when a user is cached", async () => {
    const fetchMock = answerMe(() => jsonReply(admin));
    const { useMe, refreshMe } = await freshStore();
    await refreshMe();
    function Name() {
      return <span>{useMe()?.username}</span>;
    }
    const view = render(<Name />);
    expect(view.container.textContent).toBe("ada");
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
