// What the page reads back from its own storage: a damaged chat log must cost only its damaged
// entries, never the pages that read the chat store.
import type { Page } from "playwright-core";
import { attachChat } from "./fakeEngine/chat";
import { testUsers } from "./fakeEngine/server";
import { useDesk } from "./harness";

const { engine, openPage } = await useDesk();
const chat = attachChat(engine);
let page: Page;

beforeEach(() => chat.reset());

const message = (id: string, role: unknown, content: unknown, over: object = {}) => ({
  id,
  role,
  content,
  refs: [],
  tool_calls: [],
  created_at: 1_700_000_000,
  ...over,
});

const goodCall = {
  id: "call_ok",
  name: "read_news",
  risk: "read",
  args: { id: "n_2" },
  status: "done",
  approved: false,
};

/** Readable messages with unreadable entries between and inside them. */
const damagedLog = (question: string, answer: string) =>
  JSON.stringify({
    v: 1,
    updated_at: Math.floor(Date.now() / 1000) - 60,
    tokens: { call_ok: 5 },
    messages: [
      null,
      message("u_1", "user", question, {
        refs: [
          { type: "gossip", label: "未知引用" },
          { type: "news", label: "好的引用", id: "n_2" },
          null,
        ],
      }),
      message("a_1", "assistant", answer, {
        tool_calls: [
          null,
          { ...goodCall, id: "call_null_args", name: "read_quote", args: null },
          goodCall,
          { id: "call_odd", name: "odd", risk: "read", args: {}, status: { x: 1 } },
        ],
      }),
      message("a_2", "assistant", { text: "不是文字" }),
      message("a_3", { role: 1 }, "角色坏了"),
      "一段文字",
    ],
  });

const goodLog = JSON.stringify({
  v: 1,
  updated_at: Math.floor(Date.now() / 1000) - 120,
  tokens: {},
  messages: [message("u_9", "user", "完好的问题"), message("a_9", "assistant", "完好的回答")],
});

const pageError = () => page.getByTestId("page.error");
const bubbleTexts = () => page.getByTestId("chat.markdown").allTextContents();

async function open(route: string, storage: Record<string, string>, errors: string[]) {
  page = await openPage(route, {
    token: testUsers[0]!.token,
    storage,
    prepare: (p) => p.on("pageerror", (e) => errors.push(e.message)),
  });
}

/** Each of the three pages that read the chat store opens with its own content. */
async function expectPagesOpen(errors: string[]) {
  for (const [route, content] of [
    ["#/ai", "chat.input"],
    ["#/", "brief"],
    ["#/settings", "settings.nav.storage"],
  ] as const) {
    await page.evaluate((r) => (location.hash = r), route);
    await page.getByTestId(content).first().or(pageError()).waitFor();
    expect(await pageError().count(), route).toBe(0);
  }
  expect(errors).toEqual([]);
}

describe("a damaged chat log", () => {
  it("as the current session: the pages open, the bad entries are gone, the good ones stay", async () => {
    const errors: string[] = [];
    await open(
      "#/ai",
      {
        "orvel.chat.session": "web-damaged",
        "orvel.chat.log.web-damaged": damagedLog("还能读的问题", "还能读的回答"),
      },
      errors,
    );

    await page.getByTestId("chat.user").first().or(pageError()).waitFor();
    expect(await bubbleTexts()).toEqual(["还能读的问题", "还能读的回答"]);
    expect(await page.getByTestId("chat.refChip").allTextContents()).toEqual([
      expect.stringContaining("好的引用"),
    ]);
    expect(await page.getByTestId("chat.toolSummary").count()).toBe(1);
    await expectPagesOpen(errors);

    // A reload reads the same log again.
    await page.reload();
    await expectPagesOpen(errors);
  });

  it("picked in the session list: it opens, and a reload keeps every page working", async () => {
    const errors: string[] = [];
    await open(
      "#/ai",
      {
        "orvel.chat.session": "web-good",
        "orvel.chat.log.web-good": goodLog,
        "orvel.chat.log.web-damaged": damagedLog("坏会话里的问题", "坏会话里的回答"),
      },
      errors,
    );
    await page.getByText("完好的回答").waitFor();

    await page.locator('[data-session="web-damaged"]').click();
    await page.getByText("坏会话里的回答").or(pageError()).waitFor();
    expect(await bubbleTexts()).toEqual(["坏会话里的问题", "坏会话里的回答"]);
    expect(await pageError().count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("orvel.chat.session"))).toBe(
      "web-damaged",
    );

    await page.reload();
    await page.getByText("坏会话里的回答").or(pageError()).waitFor();
    await expectPagesOpen(errors);

    // The good session is still there to go back to.
    await page.evaluate(() => (location.hash = "#/ai"));
    await page.locator('[data-session="web-good"]').click();
    await page.getByText("完好的回答").waitFor();
  });
});
