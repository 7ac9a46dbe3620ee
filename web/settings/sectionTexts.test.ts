import { decode } from "../foundation/decode";
import { HealthReport, type EngineStatus } from "../foundation/records";
import { checkNewPassword, formatChatSize, probeConnection, runModeRows } from "./sectionTexts";
import { ok, refuse, stubEngine, type Answer } from "./testEngine";

afterEach(() => vi.unstubAllGlobals());

describe("formatChatSize", () => {
  it.each([
    [0, "0 KB"],
    [700, "<1 KB"],
    [1024, "1 KB"],
    [1023.6 * 1024, "1024 KB"],
    [1.5 * 1024 * 1024, "1.5 MB"],
  ])("%d bytes read %s", (bytes, want) => {
    expect(formatChatSize(bytes)).toBe(want);
  });
});

describe("runModeRows", () => {
  const health = { live: true, healthy: false, started_at: 1000, now_ts: 1000 + 5 * 3600 };
  const engine = { alive: false, enabled_rules: 12 };
  const values = (h: unknown, e: unknown) =>
    runModeRows(h as HealthReport | null, e as EngineStatus | null).map((r) => [r.label, r.value]);

  it.each([
    [
      null,
      null,
      [
        ["当前模式", "读取中…"],
        ["预警引擎", "…"],
      ],
    ],
    [
      { live: false, healthy: true, started_at: 0, now_ts: 0 },
      null,
      [
        ["当前模式", "只读模式（未接实时行情）"],
        ["预警引擎", "未运行"],
      ],
    ],
    [
      health,
      engine,
      [
        ["当前模式", "实时引擎"],
        ["预警引擎", "有异常"],
        ["引擎已运行", "5 小时前"],
        ["引擎心跳", "无心跳 · 12 条规则启用"],
      ],
    ],
  ])("%j / %j", (h, e, want) => {
    expect(values(h, e)).toEqual(want);
  });

  it.each([
    [12, "无心跳 · 12 条规则启用"],
    [null, "无心跳 · — 条规则启用"],
    [1e21, "无心跳 · — 条规则启用"],
  ])("an engine with %d rules on reads %s", (enabled_rules, want) => {
    expect(values(null, { ...engine, enabled_rules })).toContainEqual(["引擎心跳", want]);
  });

  it.each([
    [{ live: true }, "—"],
    [{ live: true, healthy: null }, "—"],
    [{ live: true, healthy: "yes" }, "—"],
    [{ live: true, healthy: true }, "正常"],
    [{ live: true, healthy: false }, "有异常"],
  ])("a live report %j reads %s for the alert engine", (reply, want) => {
    const decoded = decode(HealthReport, reply);
    const rows = runModeRows(decoded.ok ? decoded.value : null, null);
    expect(rows.find((r) => r.label === "预警引擎")?.value).toBe(want);
  });
});

describe("probeConnection", () => {
  it.each<[string, Answer, Answer | null, "ok" | "fail"]>([
    ["both answer", ok(), ok(), "ok"],
    ["the token check answers 500", ok(), refuse(500), "ok"],
    ["the token check answers 401", ok(), refuse(401), "fail"],
    ["health answers 503", refuse(503), null, "fail"],
    ["the address is unreachable", { network: true }, null, "fail"],
    ["the token check cannot be sent", ok(), { network: true }, "fail"],
  ])("%s → %s", async (_, health, meta, want) => {
    const engine = stubEngine({
      "GET /api/health": health,
      ...(meta && { "GET /api/meta": meta }),
    });
    expect(await probeConnection("127.0.0.1:8000", " tok ")).toBe(want);
    const [first, second] = engine.sent;
    expect(first?.url).toBe("http://127.0.0.1:8000/api/health");
    expect(first?.headers.Authorization).toBeUndefined();
    if (second) expect(second.headers.Authorization).toBe("Bearer tok");
    expect(engine.sent).toHaveLength(meta ? 2 : 1);
  });

  it("asks the page's own origin for an empty address and sends no header for a blank token", async () => {
    const engine = stubEngine({ "GET /api/health": ok(), "GET /api/meta": ok() });
    expect(await probeConnection("", "  ")).toBe("ok");
    expect(engine.sent.map((r) => r.url)).toEqual(["/api/health", "/api/meta"]);
    expect(engine.sent[1]?.headers.Authorization).toBeUndefined();
  });
});

describe("checkNewPassword", () => {
  it.each([
    ["12345", "12345", "新密码至少 6 位"],
    ["123456", "123457", "两次输入的新密码不一样"],
    ["123456", "123456", null],
  ])("%s / %s", (next, again, want) => {
    expect(checkNewPassword(next, again)).toBe(want);
  });
});
