import type { Page } from "playwright-core";
import { attachChat, frames } from "./fakeEngine/chat";
import { json, testUsers } from "./fakeEngine/server";
import { useDesk } from "./harness";

const { engine, openPage } = await useDesk();
const chat = attachChat(engine);
let page: Page;

async function openChat(
  hash = "#/ai",
  storage: Record<string, string> = {},
  viewport?: { width: number; height: number },
): Promise<void> {
  page = await openPage(hash, {
    token: testUsers[0]!.token,
    storage,
    ...(viewport && { viewport }),
  });
}

beforeEach(() => chat.reset());

const chatPage = {
  input: () => page.getByTestId("chat.input"),
  assistant: () => page.getByTestId("chat.assistant"),
  users: () => page.getByTestId("chat.user"),
  notice: () => page.getByTestId("chat.notice"),
  async ask(text: string) {
    await chatPage.input().fill(text);
    await chatPage.input().press("Enter");
  },
  async waitOpen() {
    // A page load on a busy machine can take longer than a poll's default second.
    await expect.poll(() => chat.openSockets(), { timeout: 15_000 }).toBe(1);
    await expect.poll(() => chatPage.notice().count(), { timeout: 15_000 }).toBe(0);
  },
};

/** The engine asks whether to send a notice: an external call that waits for its token. */
const asksToSend = () => [
  frames.routed("cross"),
  frames.toolCall("c1", "send_notice", "external", { to: "me" }),
  frames.done("要发送吗？"),
  frames.confirmation("c1", "tok-1"),
];

/** The engine's run of the confirmed notice. */
const sendsNotice = () => [
  frames.routed("cross"),
  frames.toolCall("c1", "send_notice", "external", { to: "me" }),
  frames.toolResult("c1", true, "sent"),
  frames.done("已发送。"),
];

const logOf = (question: string, answer: string) =>
  JSON.stringify({
    v: 1,
    updated_at: Math.floor(Date.now() / 1000) - 60,
    tokens: {},
    messages: [
      { id: "u_1", role: "user", content: question, refs: [], tool_calls: [], created_at: 1 },
      { id: "a_1", role: "assistant", content: answer, refs: [], tool_calls: [], created_at: 2 },
    ],
  });

describe("AI chat page", () => {
  it("streams a turn with a tool call and renders its Markdown as text only", async () => {
    let showStop = () => {};
    const stopShown = new Promise<void>((done) => (showStop = done));
    const answer =
      "## 结论\n\nSC **偏强**，<img src=x onerror=alert(1)> [t](u)\n\n| 品种 | 涨跌 |\n|---|---|\n| SC | +1.2% |";
    chat.reply = (m) =>
      m.type === "chat"
        ? [
            frames.routed("trading"),
            frames.toolCall("q1", "quote", "read", { symbol: "CN.INE.sc2612" }),
            { until: stopShown },
            frames.toolResult("q1", true, { last: 580 }),
            ...frames.tokens(answer, 2, 5),
            frames.done(answer, {
              invocations: [{ tool: "quote", ok: true, data: { last: 580 }, duration_ms: 12 }],
            }),
          ]
        : [];
    await openChat();
    await chatPage.waitOpen();
    await chatPage.ask("原油怎么样？");
    await page.getByTestId("chat.stop").waitFor();
    showStop();
    await page.getByTestId("chat.send").waitFor();
    await page.screenshot({ path: "/tmp/shots/ai-chat.png" });

    expect(chat.questions()).toEqual([{ type: "chat", text: "原油怎么样？" }]);
    expect(chat.connections[0]!.token).toBe(testUsers[0]!.token);
    const bubble = chatPage.assistant();
    expect(await bubble.locator("strong").textContent()).toBe("偏强");
    expect(await bubble.locator("table td").allTextContents()).toEqual(["SC", "+1.2%"]);
    expect(await bubble.locator("img, a").count()).toBe(0);
    expect(await bubble.textContent()).toContain("<img src=x onerror=alert(1)> [t](u)");
    expect(await page.getByTestId("chat.toolSummary").textContent()).toContain("完成");
    expect(await bubble.textContent()).toContain("交易");

    // The next question carries the earlier turns as history.
    await chatPage.ask("那 FU 呢？");
    await expect.poll(() => chat.questions().length, { timeout: 10_000 }).toBe(2);
    expect(chat.questions()[1]).toMatchObject({
      text: "那 FU 呢？",
      history: [
        { role: "user", content: "原油怎么样？" },
        { role: "assistant", content: answer },
      ],
    });
  });

  it("does not send on the Enter that ends an input method's composition", async () => {
    await openChat();
    await chatPage.waitOpen();
    await chatPage.input().fill("yuanyou");
    await chatPage
      .input()
      .dispatchEvent("keydown", { key: "Enter", keyCode: 229, isComposing: true });
    await chatPage.input().press("Shift+Enter");
    await page.waitForTimeout(200);
    expect(chat.questions()).toEqual([]);
    expect(await chatPage.input().inputValue()).toBe("yuanyou\n");
  });

  it("sends what was typed while the socket was down, in order, after it comes back", async () => {
    await openChat();
    await chatPage.waitOpen();
    chat.refuse = true;
    chat.drop();
    await chatPage.notice().filter({ hasText: "对话通道已断开，正在重连…" }).waitFor();
    chat.reply = () => [];
    await chatPage.ask("第一");
    await chatPage.ask("第二");
    await page.getByTestId("chat.stop").count();
    expect(chat.questions()).toEqual([]);
    chat.refuse = false;
    await expect.poll(() => chat.questions().length, { timeout: 10_000 }).toBe(2);
    const reopened = chat.connections.at(-1)!.session;
    expect(chat.sent.map((s) => [s.session, s.message.text])).toEqual([
      [reopened, "第一"],
      [reopened, "第二"],
    ]);
    expect(chat.sent[1]!.message.history).toEqual([{ role: "user", content: "第一" }]);
  });

  it.each([
    { name: "says ready", onOpen: () => [frames.ready()] },
    { name: "says nothing", onOpen: () => [] },
  ])(
    "drops malformed frames and ends a turn cut by a closed socket when it reconnects and $name",
    async ({ onOpen }) => {
      chat.onOpen = onOpen;
      chat.reply = (m) =>
        m.type === "chat"
          ? [
              frames.routed(),
              { raw: "<<不是 JSON>>" },
              { raw: '{"text":"没有类型"}' },
              ...frames.tokens("半截回答", 2),
              frames.toolCall("q1", "quote", "read"),
              { close: true },
            ]
          : [];
      await openChat();
      const warnings: string[] = [];
      page.on("console", (m) => m.type() === "warning" && warnings.push(m.text()));
      await chatPage.waitOpen();
      await chatPage.ask("说一半");
      await expect.poll(() => chat.connections.length, { timeout: 10_000 }).toBe(2);
      await page.getByTestId("chat.send").waitFor();
      await chatPage.notice().waitFor({ state: "detached" });
      expect(await chatPage.assistant().getByTestId("chat.markdown").textContent()).toBe(
        "半截回答",
      );
      expect(await chatPage.assistant().locator(".cursor-blink").count()).toBe(0);
      expect(await page.getByTestId("chat.toolSummary").textContent()).toContain("未执行");
      expect(warnings.some((w) => w.startsWith("[chat] 收到无法解析的消息："))).toBe(true);
      expect(warnings.some((w) => w.startsWith("[chat] 收到没有 type 的消息："))).toBe(true);
    },
  );

  it("confirms an external call once and refuses another without telling the engine", async () => {
    let seeConfirm = () => {};
    const confirmSeen = new Promise<void>((done) => (seeConfirm = done));
    chat.reply = (m) => {
      if (m.confirm_token === "tok-1") {
        return [{ until: confirmSeen }, ...sendsNotice()];
      }
      if (m.text === "发通知") {
        return asksToSend();
      }
      return [
        frames.routed("cross"),
        frames.toolCall("c2", "place_order", "external", { qty: 1 }),
        frames.done("要下单吗？"),
        frames.confirmation("c2", "tok-2"),
      ];
    };
    await openChat();
    await chatPage.waitOpen();
    await chatPage.ask("发通知");
    const confirm = page.getByText("确认执行");
    await confirm.waitFor();
    expect(await page.getByTestId("chat.toolSummary").textContent()).toContain("待你确认");
    await confirm.evaluate((b: HTMLButtonElement) => {
      b.click();
      b.click();
    });
    await page.getByText("已确认，等待执行…").waitFor();
    expect(await page.getByText("已确认，等待执行…").isDisabled()).toBe(true);
    seeConfirm();
    const summaries = page.getByTestId("chat.toolSummary");
    await expect.poll(() => summaries.first().textContent(), { timeout: 10_000 }).toContain("完成");
    expect(chat.questions().filter((q) => q.confirm_token)).toEqual([
      { type: "chat", text: "", confirm_token: "tok-1" },
    ]);

    await chatPage.ask("下单");
    await page.getByText("确认执行").waitFor();
    const before = chat.sent.length;
    await page.getByText("拒绝").click();
    await expect
      .poll(() => summaries.last().textContent(), { timeout: 10_000 })
      .toContain("未执行");
    await summaries.last().getByTitle("展开工具调用明细").click();
    const card = page.locator('[data-testid="chat.toolCall"][data-status="rejected"]');
    await card.waitFor();
    await card.getByText("place_order").click();
    expect(await card.textContent()).toContain("为什么没执行");
    expect(await card.textContent()).toContain("你选择了不执行这次对外动作。");
    expect(chat.sent.length).toBe(before);
  });

  it("a call confirmed after a reconnection runs in the card that asked, which stops asking", async () => {
    chat.onOpen = () => [frames.ready({ history: 2 })];
    chat.reply = (m) => (m.confirm_token === "tok-1" ? sendsNotice() : asksToSend());
    await openChat();
    await chatPage.waitOpen();
    await chatPage.ask("发通知");
    await page.getByText("确认执行").waitFor();
    chat.drop();
    await expect.poll(() => chat.connections.length, { timeout: 10_000 }).toBe(2);
    await chatPage.waitOpen();
    await page.getByText("确认执行").click();
    await expect.poll(() => chatPage.assistant().count(), { timeout: 10_000 }).toBe(2);
    await chatPage.assistant().last().getByText("已发送。").waitFor();
    const summaries = page.getByTestId("chat.toolSummary");
    await expect.poll(() => summaries.first().textContent(), { timeout: 10_000 }).toContain("完成");
    expect(await summaries.count()).toBe(1);
    expect(await page.getByText("确认执行").count()).toBe(0);
  });

  it("sends a linked question by itself once per link, when the socket opens", async () => {
    chat.refuse = true;
    await openChat("#/ai?q=%E9%87%91%E4%BB%B7%EF%BC%9F&auto=1&sym=CN.SHFE.au2612");
    await expect.poll(() => chatPage.input().inputValue(), { timeout: 10_000 }).toBe("金价？");
    expect(await page.getByTestId("chat.refChip").textContent()).toContain("CN.SHFE.au2612");
    chat.refuse = false;
    await expect.poll(() => chat.questions().length, { timeout: 10_000 }).toBe(1);
    expect(chat.questions()[0]).toEqual({ type: "chat", text: "金价？" });
    await page.getByTestId("chat.send").waitFor();

    // The same link again (another sym does not make it another question) sends nothing.
    await page.evaluate(() => (location.hash = "#/ai?q=%E9%87%91%E4%BB%B7%EF%BC%9F&auto=1&sym=X"));
    await page.waitForTimeout(400);
    expect(chat.questions()).toHaveLength(1);

    await page.evaluate(() => (location.hash = "#/ai?q=deep&auto=1&scope=cross&research=deep"));
    await expect.poll(() => chat.questions().length, { timeout: 10_000 }).toBe(2);
    expect(chat.questions()[1]).toMatchObject({ text: "deep", research: "cross" });
  });

  it("a research mode in the link prefixes the question sent, not the one shown", async () => {
    await openChat("#/ai?q=%E9%87%91%E4%BB%B7&auto=1&research=deep");
    await expect.poll(() => chat.questions().length, { timeout: 15_000 }).toBe(1);
    const sent = chat.questions()[0]!;
    expect(sent.research).toBe("deep");
    expect(String(sent.text)).toMatch(/^【深度研究】.*问题：金价$/);
    const bubble = chatPage.users().first();
    expect(await bubble.getByTestId("chat.refChip").textContent()).toContain("深度研究");
    expect(await bubble.getByTestId("chat.markdown").textContent()).toBe("金价");
  });

  it("a reload in the middle of an answer shows the question and the interrupted note", async () => {
    chat.reply = (m) =>
      m.type === "chat"
        ? [frames.routed(), ...frames.tokens("一段很长的回答".repeat(40), 2, 40)]
        : [];
    await openChat();
    await chatPage.waitOpen();
    await chatPage.ask("慢慢说");
    await expect
      .poll(async () => (await chatPage.assistant().textContent())?.length ?? 0)
      .toBeGreaterThan(10);
    await page.reload();
    await page.getByTestId("chat.note").waitFor();
    expect(await chatPage.users().allTextContents()).toEqual([expect.stringContaining("慢慢说")]);
    expect(await chatPage.assistant().count()).toBe(0);
    expect(await page.getByTestId("chat.note").textContent()).toBe(
      "上一轮回答被中断了（页面切走或刷新），没有保留完整内容。",
    );
  });
  it.each([
    {
      name: "a bare error",
      answer: [frames.error("确认令牌已过期")],
      onOpen: () => [frames.ready()],
    },
    {
      name: "a dropped socket and the next ready",
      answer: [{ close: true } as const],
      onOpen: () => [frames.ready({ history: 2 })],
    },
    {
      name: "a dropped socket and an engine that says nothing",
      answer: [{ close: true } as const],
      onOpen: () => [],
    },
  ])("after $name the confirmation can be sent again or refused", async ({ answer, onOpen }) => {
    chat.onOpen = onOpen;
    chat.reply = (m) => {
      if (m.confirm_token) return answer;
      return m.type === "chat" ? asksToSend() : [];
    };
    await openChat();
    await chatPage.waitOpen();
    await chatPage.ask("发通知");
    await page.getByText("确认执行").click();
    await expect
      .poll(() => chat.questions().filter((q) => q.confirm_token).length, { timeout: 10_000 })
      .toBe(1);
    const confirm = page.getByRole("button", { name: "确认执行" });
    await confirm.waitFor({ timeout: 10_000 });
    expect(await confirm.isEnabled()).toBe(true);
    expect(await page.getByRole("button", { name: "拒绝" }).isEnabled()).toBe(true);
    chat.reply = () => [];
    await confirm.click();
    await expect
      .poll(() => chat.questions().filter((q) => q.confirm_token).length, { timeout: 10_000 })
      .toBe(2);
  });

  it.each([
    { name: "says ready", onOpen: () => [frames.ready()] },
    { name: "says nothing", onOpen: () => [] },
  ])(
    "a question lost with its socket gets the interrupted note when the next one opens and $name",
    async ({ onOpen }) => {
      chat.onOpen = onOpen;
      chat.reply = (m) => (m.type === "chat" ? [{ close: true }] : []);
      await openChat();
      await chatPage.waitOpen();
      await chatPage.ask("没人接的问题");
      await page.getByTestId("chat.note").waitFor({ timeout: 10_000 });
      await chatPage.waitOpen();
      expect(await page.getByTestId("chat.note").allTextContents()).toEqual([
        "上一轮回答被中断了（页面切走或刷新），没有保留完整内容。",
      ]);
      expect(await page.getByTestId("chat.send").count()).toBe(1);
    },
  );

  it("sends a linked question once: the address drops auto, a reload sends nothing", async () => {
    await openChat("#/ai?q=%E9%87%91%E4%BB%B7&auto=1&sym=CN.SHFE.au2612");
    await expect.poll(() => chat.questions().length, { timeout: 15_000 }).toBe(1);
    await expect
      .poll(() => page.evaluate(() => location.hash))
      .toBe("#/ai?q=%E9%87%91%E4%BB%B7&sym=CN.SHFE.au2612");
    await page.getByTestId("chat.send").waitFor();
    await page.reload();
    await expect.poll(() => chat.connections.length, { timeout: 10_000 }).toBe(2);
    await chatPage.waitOpen();
    await page.waitForTimeout(500);
    expect(chat.questions()).toHaveLength(1);
  });

  it("draws a fence as a code block and keeps a list's numbers, the cursor at the text's end", async () => {
    const answer =
      "步骤：\n\n1. 看库存\n   - 周度数据\n2. 看价差\n\n```sql\nselect *\n  from bars;\n```\n\n结尾";
    chat.reply = (m) => (m.type === "chat" ? [frames.routed(), ...frames.tokens(answer, 3)] : []);
    await openChat();
    await chatPage.waitOpen();
    await chatPage.ask("怎么做");
    const bubble = chatPage.assistant();
    await expect
      .poll(() => bubble.getByTestId("chat.markdown").textContent(), { timeout: 10_000 })
      .toContain("结尾");
    // While it streams the cursor closes the text's last line instead of sitting below it.
    expect(
      await bubble
        .locator(".cursor-blink")
        .evaluate((c) => c.parentElement?.textContent?.endsWith("结尾▍") && !c.nextSibling),
    ).toBe(true);
    await chat.play([frames.done(answer)]);
    await page.getByTestId("chat.send").waitFor();
    const code = bubble.locator("pre");
    expect(await code.textContent()).toBe("select *\n  from bars;");
    expect(await code.evaluate((el) => getComputedStyle(el).whiteSpace)).toBe("pre");
    expect(
      await bubble
        .locator("ol > li")
        .evaluateAll((lis) => lis.map((li) => [(li as HTMLLIElement).value, li.textContent])),
    ).toEqual([
      [1, "看库存"],
      [2, "看价差"],
    ]);
    expect(await bubble.textContent()).not.toContain("```");
  });

  it("follows the end of a streaming answer only while the reader is at the end", async () => {
    const answer = Array.from({ length: 80 }, (_, i) => `第 ${i + 1} 段，继续说。`).join("\n\n");
    chat.reply = (m) =>
      m.type === "chat"
        ? [frames.routed(), ...frames.tokens(answer, 6, 15), frames.done(answer)]
        : [];
    await openChat("#/ai", {}, { width: 1100, height: 700 });
    await chatPage.waitOpen();
    await chatPage.ask("长一点");
    const list = page.getByTestId("chat.messages");
    const gap = () => list.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
    await expect
      .poll(() => list.evaluate((el) => el.scrollHeight > el.clientHeight * 2), {
        timeout: 10_000,
      })
      .toBe(true);
    await list.hover();
    await page.mouse.wheel(0, -400);
    await expect.poll(async () => (await gap()) > 300, { timeout: 10_000 }).toBe(true);
    const top = await list.evaluate((el) => el.scrollTop);
    await page.waitForTimeout(700);
    expect(await list.evaluate((el) => el.scrollTop)).toBe(top);

    await list.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
    await page.getByTestId("chat.send").waitFor({ timeout: 20_000 });
    await expect.poll(gap, { timeout: 10_000 }).toBeLessThan(30);
  });

  it("opens a long stored answer at its end, also when it is drawn over several frames", async () => {
    const answer = `${Array.from({ length: 3000 }, (_, i) => `第 ${i + 1} 段，继续说。`).join("\n\n")}\n\n全文完`;
    await openChat("#/ai", {
      "orvel.chat.session": "web-long-1",
      "orvel.chat.log.web-long-1": logOf("长一点", answer),
    });
    const markdown = chatPage.assistant().getByTestId("chat.markdown");
    await expect
      .poll(() => markdown.evaluate((el) => el.lastElementChild?.textContent), { timeout: 20_000 })
      .toBe("全文完");
    const list = page.getByTestId("chat.messages");
    await expect
      .poll(() => list.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight))
      .toBeLessThan(30);
  });

  it("streams an answer of a megabyte to its end, shows all of it and keeps it after done", async () => {
    const endMark = "全文完";
    const parts: string[] = [];
    for (let i = 1, size = 0; size < 1024 * 1024; i++) {
      const part =
        `## 第 ${i} 部分\n\nSC 主连报 **${570 + (i % 90)}.2**，涨 \`0.${i % 7}%\`。库存连续三周下降。\n\n` +
        `- 行情：quote\n- 价差：spread\n\n| 品种 | 收盘 |\n|---|---:|\n| SC | ${i} |\n\n` +
        "```text\nquote SC\n\nspread SC-FU\n```\n\n> 结论只基于取到的数据。\n\n";
      parts.push(part);
      size += part.length;
    }
    const answer = `${parts.join("")}${endMark}`;
    chat.reply = (m) => (m.type === "chat" ? [frames.routed("research")] : []);
    await openChat();
    const errors: string[] = [];
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("crash", () => errors.push("crashed"));
    await chatPage.waitOpen();
    await chatPage.ask("写长一点");
    const markdown = chatPage.assistant().getByTestId("chat.markdown");
    await markdown.waitFor({ state: "attached" });
    // In the pieces the engine streams, one frame each.
    await chat.play(frames.tokens(answer, 32));
    const lastBlock = () =>
      markdown.evaluate((el) => el.lastElementChild?.textContent?.replace("▍", "") ?? "");
    await expect.poll(lastBlock, { timeout: 240_000 }).toBe(endMark);
    /** Every part's heading, in order, and the end mark on screen. */
    const shownWhole = () =>
      markdown.evaluate((el, count) => {
        const text = el.textContent ?? "";
        for (let i = 1, at = 0; i <= count; i++) {
          at = text.indexOf(`第 ${i} 部分`, at);
          if (at < 0) return `part ${i} missing`;
        }
        return "whole";
      }, parts.length);
    expect(await shownWhole()).toBe("whole");
    // The list follows the end: the last block is on screen.
    const endOnScreen = () =>
      markdown.evaluate((el) => {
        const end = el.lastElementChild!.getBoundingClientRect();
        const list = el.closest("[data-testid='chat.messages']")!.getBoundingClientRect();
        return end.height > 0 && end.top >= list.top && end.bottom <= list.bottom + 1;
      });
    await expect.poll(endOnScreen).toBe(true);

    await chat.play([frames.done(answer)]);
    await page.getByTestId("chat.send").waitFor({ timeout: 30_000 });
    expect(await shownWhole()).toBe("whole");
    expect(await lastBlock()).toBe(endMark);
    await expect.poll(endOnScreen).toBe(true);
    expect(errors).toEqual([]);
  }, 300_000);
});

describe("sessions sidebar", () => {
  const status = () => page.getByTestId("chat.sessionsStatus");
  const row = (id: string) => page.locator(`[data-session="${id}"]`);

  it("online: lists the engine's sessions, says where remote ones live and registers a new one", async () => {
    await openChat();
    await expect.poll(() => status().textContent(), { timeout: 15_000 }).toBe("2 条");
    expect(await row("c_2").textContent()).toContain("正文在手机");
    await row("c_2").click();
    expect(await page.getByTestId("chat.sessionsMessage").textContent()).toBe(
      "这条的正文在手机上，这台电脑没有同步过来",
    );
    await chatPage.waitOpen();
    const session = chat.connections.at(-1)!.session;
    await chatPage.ask("新的问题");
    const registered = () =>
      engine.requests
        .filter((r) => r.method === "POST" && r.path === "/api/workbench/chat/sessions")
        .map((r) => JSON.parse(r.body));
    await expect
      .poll(() => registered().at(-1))
      .toEqual({ id: session, title: "新的问题", msg_count: 2, device: "pc" });
    await expect.poll(() => status().textContent(), { timeout: 10_000 }).toBe("3 条");
    expect(await row(session).textContent()).toContain("本机");
  });

  it("offline: shows this computer's conversations and opens one", async () => {
    engine.on("GET", "/api/workbench/chat/sessions", () => json({ error: "down" }, 503));
    await openChat("#/ai", { "orvel.chat.log.web-local-1": logOf("本机的问题", "本机的回答") });
    await expect.poll(() => status().textContent(), { timeout: 10_000 }).toBe("离线");
    await page.getByText("清单没拉到，下面是这台电脑上的对话").waitFor();
    await row("web-local-1").click();
    await chatPage.assistant().getByText("本机的回答").waitFor();
    await expect
      .poll(() => chat.connections.at(-1)?.session, { timeout: 10_000 })
      .toBe("web-local-1");
  });

  it.each([
    {
      name: "the engine never had it: not in its list, no delete asked",
      id: "web-only-1",
      deleteAnswer: () => json({ error: "boom" }, 500),
      asked: 0,
    },
    {
      name: "the engine answers that it does not know it",
      id: "c_1",
      deleteAnswer: () => json({ error: "no such session" }, 404),
      asked: 1,
    },
  ])(
    "removes a conversation kept on this computer when $name",
    async ({ id, deleteAnswer, asked }) => {
      engine.on("DELETE", "/api/workbench/chat/sessions/:id", deleteAnswer);
      await openChat("#/ai", { [`orvel.chat.log.${id}`]: logOf("只在本机", "本机的回答") });
      await row(id).waitFor();
      await expect.poll(() => status().textContent(), { timeout: 10_000 }).not.toBe("同步中");
      await row(id).hover();
      await row(id).getByTitle("删除这条会话").click();
      await page.getByRole("button", { name: "删除", exact: true }).click();
      const stored = () => page.evaluate((k) => localStorage.getItem(k), `orvel.chat.log.${id}`);
      await expect.poll(stored, { timeout: 10_000 }).toBeNull();
      expect(await row(id).count()).toBe(0);
      expect(await page.getByTestId("chat.sessionsMessage").count()).toBe(0);
      const deletes = engine.requests.filter((r) => r.method === "DELETE");
      expect(deletes).toHaveLength(asked);
    },
  );

  it("a failed delete brings the row back with a message", async () => {
    engine.on("DELETE", "/api/workbench/chat/sessions/:id", () => json({ error: "boom" }, 500));
    await openChat("#/ai", { "orvel.chat.log.c_1": logOf("原油回撤怎么看", "看均线") });
    await expect.poll(() => status().textContent(), { timeout: 15_000 }).toBe("2 条");
    await row("c_1").hover();
    await row("c_1").getByTitle("删除这条会话").click();
    expect(await page.getByTestId("chat.sessionConfirm").textContent()).toContain(
      "这台电脑上的正文一起没",
    );
    await page.getByRole("button", { name: "删除", exact: true }).click();
    await page.getByText("删除没成功（服务端没响应），这条还在").waitFor();
    expect(await row("c_1").count()).toBe(1);
    expect(await page.evaluate(() => localStorage.getItem("orvel.chat.log.c_1"))).not.toBeNull();
  });
});
