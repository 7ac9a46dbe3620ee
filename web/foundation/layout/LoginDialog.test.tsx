import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";

import { loadApi } from "../lazyApi";
import { LoginDialog } from "./LoginDialog";

const health = (auth: unknown) =>
  vi.fn(async () => new Response(JSON.stringify({ live: true, auth }), { status: 200 }));

const address = () => screen.getByTestId("login.address") as HTMLInputElement;
const isOpen = () => screen.queryByTestId("login") !== null;
const emit = (name: string) => act(() => void window.dispatchEvent(new CustomEvent(name)));

// Lets the dialog handle the stubbed answers: once the edge is loaded, they are in by the next task.
const answered = () => act(async () => new Promise<void>((done) => setTimeout(done, 0)));

// The dialog reaches the engine through the lazily loaded edge. Its first load transforms the
// edge and its decoders, which takes seconds on a busy machine: loaded here, it holds back no
// test's answer, whatever the machine's load and the order the tests run in.
beforeAll(() => loadApi());
beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("desk.apiBase", "http://127.0.0.1:8000");
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("opening at start", () => {
  it("opens without a token when the engine wants a password login", async () => {
    vi.stubGlobal("fetch", health({ password: true, token: true }));
    render(<LoginDialog />);
    await answered();
    expect(isOpen()).toBe(true);
    expect(address().value).toBe("http://127.0.0.1:8000");
    expect(screen.queryByTestId("login.status")).toBeNull();

    // That opening counts: a failed connection right after "稍后" waits its minute like any other.
    fireEvent.click(screen.getByTestId("login.later"));
    emit("desk:conn-failed");
    expect(isOpen()).toBe(false);
  });

  it("keeps what was typed when its question answers after the dialog has opened", async () => {
    let answer: ((reply: Response) => void) | undefined;
    vi.stubGlobal("fetch", () => new Promise<Response>((done) => (answer ??= done)));
    render(<LoginDialog />);
    emit("desk:show-login");
    fireEvent.change(address(), { target: { value: "10.0.0.2:8000" } });
    await waitFor(() => expect(answer).toBeDefined());
    await act(async () =>
      answer!(new Response(JSON.stringify({ live: true, auth: { password: true } }))),
    );
    expect(address().value).toBe("10.0.0.2:8000");
  });

  it("stays closed when its question answers after the user closed an opening with 稍后", async () => {
    let answer: ((reply: Response) => void) | undefined;
    vi.stubGlobal("fetch", () => new Promise<Response>((done) => (answer ??= done)));
    render(<LoginDialog />);
    await waitFor(() => expect(answer).toBeDefined());
    emit("desk:unauthorized");
    fireEvent.click(screen.getByTestId("login.later"));
    await act(async () =>
      answer!(new Response(JSON.stringify({ live: true, auth: { password: true } }))),
    );
    await answered();
    expect(isOpen()).toBe(false);
  });

  it.each([
    ["a stored token", { password: true }, "t"],
    ["a token-only engine", { password: false, token: true }, null],
  ])("stays closed with %s", async (_, auth, token) => {
    if (token) localStorage.setItem("desk.token", token);
    const fetchMock = health(auth);
    vi.stubGlobal("fetch", fetchMock);
    render(<LoginDialog />);
    await answered();
    expect(isOpen()).toBe(false);
    expect(fetchMock).toHaveBeenCalledTimes(token ? 0 : 1);
  });
});

describe("opening on window events", () => {
  beforeEach(() => {
    localStorage.setItem("desk.token", "t");
    vi.stubGlobal("fetch", health({ password: true, token: true }));
  });

  it("keeps what was typed when asked again while open", async () => {
    render(<LoginDialog />);
    emit("desk:show-login");
    fireEvent.change(address(), { target: { value: "10.0.0.2:8000" } });
    emit("desk:unauthorized");
    expect(address().value).toBe("10.0.0.2:8000");
  });

  it("asks again after a failed connection only once a minute has passed", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    render(<LoginDialog />);
    emit("desk:conn-failed");
    expect(screen.getByTestId("login.status").textContent).toContain("连不上这个地址");
    fireEvent.click(screen.getByTestId("login.later"));

    vi.setSystemTime(Date.now() + 59_000);
    emit("desk:conn-failed");
    expect(isOpen()).toBe(false);

    // A refused token is its own question: the failed connection's minute does not hold it back.
    emit("desk:unauthorized");
    expect(isOpen()).toBe(true);
    expect(screen.queryByTestId("login.status")).toBeNull();
    fireEvent.click(screen.getByTestId("login.later"));

    vi.setSystemTime(Date.now() + 59_000);
    emit("desk:conn-failed");
    expect(isOpen()).toBe(false);
    vi.setSystemTime(Date.now() + 2_000);
    emit("desk:conn-failed");
    expect(isOpen()).toBe(true);
  });

  it("asks again about a refused token only once a minute has passed, unless the user asks", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    render(<LoginDialog />);
    emit("desk:unauthorized");
    expect(isOpen()).toBe(true);
    fireEvent.click(screen.getByTestId("login.later"));

    // The pages poll every 15 s; each poll with the refused token raises the event again.
    for (const step of [15_000, 15_000, 15_000, 14_000]) {
      vi.setSystemTime(Date.now() + step);
      emit("desk:unauthorized");
      expect(isOpen()).toBe(false);
    }
    emit("desk:show-login");
    expect(isOpen()).toBe(true);
    fireEvent.click(screen.getByTestId("login.later"));
    vi.setSystemTime(Date.now() + 2_000);
    emit("desk:unauthorized");
    expect(isOpen()).toBe(true);
  });

  it.each([
    ["refused", new Response(JSON.stringify({ error: "bad" }), { status: 401 })],
    ["taken", new Response(JSON.stringify({ token: "new-token" }), { status: 200 })],
  ])("leaves a later opening alone when a login given up with 稍后 is %s", async (_, reply) => {
    let answerLogin: ((reply: Response) => void) | undefined;
    vi.stubGlobal(
      "fetch",
      vi.fn((input: RequestInfo | URL) =>
        String(input).endsWith("/api/login")
          ? new Promise<Response>((done) => (answerLogin = done))
          : Promise.resolve(new Response(JSON.stringify({ auth: { password: true } }))),
      ),
    );
    render(<LoginDialog />);
    emit("desk:show-login");
    fireEvent.change(screen.getByTestId("login.password"), { target: { value: "pw" } });
    fireEvent.click(screen.getByTestId("login.submit"));
    await waitFor(() => expect(answerLogin).toBeDefined());
    fireEvent.click(screen.getByTestId("login.later"));
    emit("desk:show-login");
    fireEvent.change(address(), { target: { value: "10.0.0.2:8000" } });

    await act(async () => answerLogin!(reply));
    await answered();
    expect(screen.queryByTestId("login.status")).toBeNull();
    expect(screen.getByTestId("login.submit").textContent).toBe("登录");
    expect(localStorage.getItem("desk.token")).toBe("t");
    expect(localStorage.getItem("desk.apiBase")).toBe("http://127.0.0.1:8000");
  });

  it("switches to token mode when the engine offers only tokens", async () => {
    vi.stubGlobal("fetch", health({ password: false, token: true }));
    render(<LoginDialog />);
    emit("desk:show-login");
    await waitFor(() => expect(screen.getByTestId("login.title").textContent).toBe("连接引擎"));
    expect(screen.getByTestId("login.token")).toBeTruthy();
  });

  it("refuses an address of another scheme at its field, storing and trying nothing", async () => {
    const fetchMock = health({ password: true, token: true });
    vi.stubGlobal("fetch", fetchMock);
    render(<LoginDialog />);
    emit("desk:show-login");
    await waitFor(() => expect(fetchMock).toHaveBeenCalled());
    const probes = fetchMock.mock.calls.length;

    fireEvent.change(address(), { target: { value: "ftp://engine:8000" } });
    await act(async () => fireEvent.click(screen.getByTestId("login.submit")));
    expect(screen.getByTestId("login.addressError").textContent).toBe(
      "引擎地址只能以 http:// 或 https:// 开头",
    );
    expect(fetchMock).toHaveBeenCalledTimes(probes);
    expect(localStorage.getItem("desk.apiBase")).toBe("http://127.0.0.1:8000");

    fireEvent.change(address(), { target: { value: "https://engine:8000" } });
    expect(screen.queryByTestId("login.addressError")).toBeNull();
  });
});
