import { probeHealth } from "../api";
import {
  authSummary,
  isLoopbackAddress,
  loginStatusText,
  passwordLogin,
  tokenConnect,
} from "./loginFlow";

type Answer = { status: number; body: string } | "unreachable";

const okJson = (value: unknown): Answer => ({ status: 200, body: JSON.stringify(value) });
const withPassword = okJson({ live: true, auth: { password: true, token: true } });

/** Answers by path; records what was asked. */
function engineAnswering(answers: Record<string, Answer>) {
  const calls: { url: string; init: RequestInit | undefined }[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const url = String(input);
      calls.push({ url, init });
      const answer = answers[new URL(url).pathname];
      if (!answer || answer === "unreachable") throw new TypeError("Failed to fetch");
      return new Response(answer.body, { status: answer.status });
    }),
  );
  return calls;
}

const stored = () => ({
  base: localStorage.getItem("desk.apiBase"),
  token: localStorage.getItem("desk.token"),
  user: localStorage.getItem("desk.user"),
});

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe("passwordLogin", () => {
  it("stores address, token and user name, then proves the token", async () => {
    const calls = engineAnswering({
      "/api/health": withPassword,
      "/api/login": okJson({ token: "t-1" }),
      "/api/meta": okJson({ symbols: [] }),
    });
    expect(await passwordLogin(" localhost:8000/ ", "ada", "pw")).toBe("ok");
    expect(stored()).toEqual({ base: "http://localhost:8000", token: "t-1", user: "ada" });
    expect(calls.map((c) => c.url)).toEqual([
      "http://localhost:8000/api/health",
      "http://localhost:8000/api/login",
      "http://localhost:8000/api/meta",
    ]);
    expect(calls[0]!.init?.headers ?? {}).not.toHaveProperty("Authorization");
    expect(JSON.parse(String(calls[1]!.init?.body))).toEqual({ username: "ada", password: "pw" });
    expect(calls[2]!.init?.headers).toEqual({ Authorization: "Bearer t-1" });
  });

  it.each<[string, Record<string, Answer>, string]>([
    ["engine unreachable", {}, "badAddr"],
    ["health not 2xx", { "/api/health": { status: 502, body: "{}" } }, "badAddr"],
    ["health not JSON", { "/api/health": { status: 200, body: "<html>" } }, "badAddr"],
    [
      "no password login",
      { "/api/health": okJson({ auth: { password: false, token: true } }) },
      "noPassword",
    ],
    ["health without auth", { "/api/health": okJson({ live: true }) }, "noPassword"],
    [
      "too many tries",
      { "/api/health": withPassword, "/api/login": { status: 429, body: "{}" } },
      "locked",
    ],
    [
      "password not set up",
      { "/api/health": withPassword, "/api/login": { status: 503, body: "{}" } },
      "noPassword",
    ],
    [
      "wrong password",
      { "/api/health": withPassword, "/api/login": { status: 401, body: "{}" } },
      "badLogin",
    ],
    [
      "reply without token",
      { "/api/health": withPassword, "/api/login": okJson({ token: "" }) },
      "badLogin",
    ],
    [
      "token not text",
      { "/api/health": withPassword, "/api/login": okJson({ token: { value: "t" } }) },
      "badLogin",
    ],
    [
      "reply not JSON",
      { "/api/health": withPassword, "/api/login": { status: 200, body: "ok" } },
      "badAddr",
    ],
    ["login unreachable", { "/api/health": withPassword, "/api/login": "unreachable" }, "badAddr"],
  ])("%s: nothing stored", async (_, answers, want) => {
    engineAnswering(answers);
    expect(await passwordLogin("http://e:1", "ada", "pw")).toBe(want);
    expect(stored()).toEqual({ base: null, token: null, user: null });
  });

  it.each<[string, Answer, string]>([
    ["token refused", { status: 401, body: "{}" }, "badToken"],
    ["other status passes", { status: 500, body: "x" }, "ok"],
    ["meta unreachable", "unreachable", "badAddr"],
  ])("%s after login: the new credentials stay stored", async (_, meta, want) => {
    engineAnswering({
      "/api/health": withPassword,
      "/api/login": okJson({ token: "t-2" }),
      "/api/meta": meta,
    });
    expect(await passwordLogin("http://e:1", "bo", "pw")).toBe(want);
    expect(stored()).toEqual({ base: "http://e:1", token: "t-2", user: "bo" });
  });
});

describe("an address the page cannot talk to", () => {
  it.each(["ftp://engine:8000", "file:///etc/engine", "ws://engine:8000"])(
    "%s is neither tried nor stored",
    async (address) => {
      localStorage.setItem("desk.apiBase", "http://good:1");
      const calls = engineAnswering({ "/api/health": withPassword, "/api/meta": okJson({}) });
      expect(await tokenConnect(address, "tok")).toBe("badAddr");
      expect(await passwordLogin(address, "ada", "pw")).toBe("badAddr");
      expect(calls).toEqual([]);
      expect(stored()).toEqual({ base: "http://good:1", token: null, user: null });
    },
  );
});

describe("tokenConnect", () => {
  it.each<[string, Record<string, Answer>, string]>([
    ["accepted", { "/api/health": okJson({}), "/api/meta": okJson({}) }, "ok"],
    ["engine unreachable", {}, "badAddr"],
    ["health not JSON", { "/api/health": { status: 200, body: "" } }, "badAddr"],
    [
      "token refused",
      { "/api/health": okJson({}), "/api/meta": { status: 401, body: "{}" } },
      "badToken",
    ],
    [
      "meta not JSON",
      { "/api/health": okJson({}), "/api/meta": { status: 200, body: "<" } },
      "badAddr",
    ],
  ])("%s: address and token stored first", async (_, answers, want) => {
    engineAnswering(answers);
    expect(await tokenConnect("127.0.0.1:9", " tok ")).toBe(want);
    expect(stored()).toMatchObject({ base: "http://127.0.0.1:9", token: "tok" });
  });

  it("sends no Authorization header for a blank token and clears the stored one", async () => {
    localStorage.setItem("desk.token", "old");
    const calls = engineAnswering({ "/api/health": okJson({}), "/api/meta": okJson({}) });
    expect(await tokenConnect("http://e:1", "  ")).toBe("ok");
    expect(calls[1]!.init?.headers).toEqual({});
    expect(stored().token).toBeNull();
  });
});

describe("texts", () => {
  it.each([
    ["badToken", "token", "地址通了但令牌不对"],
    ["badToken", "password", "票据被拒 —— 重新登录一次"],
    ["locked", "password", "试错次数太多，等几分钟再试"],
    ["idle", "token", ""],
  ] as const)("%s in %s mode", (status, mode, want) => {
    expect(loginStatusText(status, mode)).toBe(want);
  });

  it.each([
    ["127.0.0.1:8000", true],
    ["http://localhost", true],
    ["HTTPS://LOCALHOST:8000", true],
    [" 0.0.0.0:8000", true],
    ["192.168.1.20:8000", false],
    ["https://engine.example.com", false],
    ["", false],
  ])("loopback hint for %j", (address, want) => {
    expect(isLoopbackAddress(address)).toBe(want);
  });

  it.each([
    [{ password: true, token: true }, "账号密码 · 访问令牌"],
    [{ password: true, token: false }, "账号密码"],
    [{ password: false, token: true }, "访问令牌"],
    [{ password: false, token: false }, "（未启用鉴权，留空即可）"],
  ])("authSummary %j", (auth, want) => {
    expect(authSummary(auth)).toBe(want);
  });

  it.each([
    [{ auth: { password: true } }, { password: true, token: false }],
    [{ auth: { password: "yes", token: true } }, { password: false, token: true }],
    [{ auth: null }, null],
    [{ auth: [true] }, null],
    [null, null],
    ["text", null],
  ])("the health probe reads auth of %j", async (json, want) => {
    engineAnswering({ "/api/health": okJson(json) });
    const reply = await probeHealth("http://e:1");
    expect(reply).toMatchObject({ reached: true, json: { auth: want } });
  });
});
