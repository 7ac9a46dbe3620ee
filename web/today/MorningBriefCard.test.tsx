import { act, fireEvent, render, screen } from "@testing-library/react";

import { chatStore } from "../foundation/chat/chatStore";
import type { MorningBrief } from "../foundation/records";
import { MorningBriefCard } from "./MorningBriefCard";

const shell = vi.hoisted(() => ({ save: vi.fn(), writeTextFile: vi.fn() }));
vi.mock("../shell/dialog", () => ({ save: shell.save }));
vi.mock("../shell/commands", () => ({ writeTextFile: shell.writeTextFile }));

// 2026-10-16 20:00 in New York: already the 17th at UTC+8.
const generatedAt = new Date(2026, 9, 16, 20, 0).getTime() / 1000;
const brief: MorningBrief = {
  greeting: "",
  generated_at: generatedAt,
  items: [{ domain: "trade", title: "螺纹滞后", detail: "<b>5 分钟</b>", urgent: true }],
};
const FILE = "quenby-日报-2026-10-16.md";

function renderCard() {
  return render(
    <MorningBriefCard
      brief={brief}
      greeting="晚上好"
      onGo={vi.fn()}
      onProcessed={vi.fn(async () => true)}
    />,
  );
}

async function exportOnce(): Promise<string | null> {
  await act(async () => {
    fireEvent.click(screen.getByTestId("brief.export"));
  });
  return screen.queryByTestId("brief.status")?.textContent ?? null;
}

afterEach(() => {
  vi.useRealTimers();
  shell.save.mockReset();
  shell.writeTextFile.mockReset();
  delete (window as { __TORVANE__?: unknown }).__TORVANE__;
});

describe("daily-report export inside the shell", () => {
  beforeEach(() => {
    (window as { __TORVANE__?: unknown }).__TORVANE__ = {};
  });

  it("saves where the user chose, with the Markdown filter and the local date's name", async () => {
    shell.save.mockResolvedValue("/home/u/r.md");
    shell.writeTextFile.mockResolvedValue(undefined);
    renderCard();
    expect(await exportOnce()).toBe("已保存到 /home/u/r.md");
    expect(shell.save).toHaveBeenCalledWith({
      defaultPath: FILE,
      filters: [{ name: "Markdown", extensions: ["md"] }],
    });
    const [path, text] = shell.writeTextFile.mock.calls[0]!;
    expect(path).toBe("/home/u/r.md");
    expect(text).toContain("## 【交易】螺纹滞后 🔴 待决策\n\n<b>5 分钟</b>\n");
  });

  it("writes nothing when the dialog is cancelled, and the note clears after 4 s", async () => {
    vi.useFakeTimers();
    shell.save.mockResolvedValue(null);
    renderCard();
    expect(await exportOnce()).toBe("已取消导出");
    expect(shell.writeTextFile).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(3999));
    expect(screen.queryByTestId("brief.status")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByTestId("brief.status")).toBeNull();
  });

  it.each([
    [
      "the native command's own text",
      "写入 /ro/r.md 失败：Permission denied (os error 13)",
      "写入 /ro/r.md 失败：Permission denied (os error 13)",
    ],
    ["an Error's message", new Error("dialog gone"), "dialog gone"],
  ])("shows a failed write as 导出失败 with %s", async (_, failure, shown) => {
    shell.save.mockResolvedValue("/ro/r.md");
    shell.writeTextFile.mockRejectedValue(failure);
    renderCard();
    expect(await exportOnce()).toBe(`导出失败：${shown}`);
    // The card keeps working after a failure.
    expect(screen.getByTestId("brief.export")).toHaveProperty("disabled", false);
  });

  it("reports a failing dialog", async () => {
    shell.save.mockRejectedValue("not allowed");
    renderCard();
    expect(await exportOnce()).toBe("导出失败：not allowed");
    expect(shell.writeTextFile).not.toHaveBeenCalled();
  });

  it("ignores a second click while the first export runs", async () => {
    let choose: (path: string | null) => void = () => {};
    shell.save.mockReturnValue(new Promise((done) => (choose = done)));
    renderCard();
    await act(async () => {
      fireEvent.click(screen.getByTestId("brief.export"));
    });
    expect(screen.getByTestId("brief.export").textContent).toBe("导出中…");
    fireEvent.click(screen.getByTestId("brief.export"));
    fireEvent.click(screen.getByTestId("brief.refresh"));
    await act(async () => choose(null));
    expect(shell.save).toHaveBeenCalledOnce();
  });
});

describe("daily-report export in a plain browser", () => {
  it("downloads the file and never loads the shell bindings", async () => {
    const created: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      created.push(blob);
      return "blob:report";
    });
    URL.revokeObjectURL = vi.fn();
    const clicked: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this.download);
    });
    renderCard();
    expect(await exportOnce()).toBe(`已开始下载 ${FILE}`);
    expect(clicked).toEqual([FILE]);
    expect(created[0]?.type).toBe("text/markdown;charset=utf-8");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:report");
    expect(shell.save).not.toHaveBeenCalled();
    click.mockRestore();
  });
});

describe("the card's head", () => {
  it("shows the generation time on the computer's clock and the urgent count", () => {
    renderCard();
    expect(screen.getByTestId("brief.head").textContent).toBe("20:00生成 · 已汇总 1 条数据源");
    expect(screen.getByTestId("brief.greeting").textContent).toBe(
      "晚上好，Torvane。今天有 1 件事需要你决策。",
    );
  });
});

describe("handing the urgent items to the AI", () => {
  beforeEach(() => {
    chatStore.dispatch({ type: "ready", reset: true });
    vi.spyOn(chatStore, "ensureConnected").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("sends the prompt with the earlier history, follows the run and reloads when it ends", async () => {
    const ask = vi.spyOn(chatStore, "ask").mockImplementation(() => {});
    chatStore.dispatch({ type: "user_said", text: "早些时候的问题", refs: [] });
    chatStore.dispatch({ type: "token", text: "早些时候的回答" });
    chatStore.dispatch({ type: "done" });
    const onProcessed = vi.fn(async () => true);
    render(
      <MorningBriefCard brief={brief} greeting="晚上好" onGo={vi.fn()} onProcessed={onProcessed} />,
    );

    fireEvent.click(screen.getByText("让 AI 逐条处理"));
    // Asked, the engine not yet answering: the run is under way and cannot be asked again.
    expect(screen.getByTestId("brief.run.state").textContent).toBe("AI 正在逐条处理…");
    expect(screen.getByTestId("brief.send")).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByTestId("brief.send"));
    expect(ask).toHaveBeenCalledOnce();
    const [prompt, options] = ask.mock.calls[0]!;
    expect(prompt).toContain("1. 【交易】螺纹滞后 —— <b>5 分钟</b>");
    expect(options).toEqual({
      research: "cross",
      history: [
        { role: "user", content: "早些时候的问题" },
        { role: "assistant", content: "早些时候的回答" },
      ],
    });

    act(() => chatStore.dispatch({ type: "token", text: "**第 1 项**" }));
    expect(screen.getByTestId("brief.run.state").textContent).toBe("AI 正在逐条处理…");
    expect(screen.getByTestId("brief.send")).toHaveProperty("disabled", true);
    expect(onProcessed).not.toHaveBeenCalled();

    act(() => chatStore.dispatch({ type: "done" }));
    expect(onProcessed).toHaveBeenCalledOnce();
    expect(screen.getByTestId("brief.run.state").textContent).toBe("处理完成");
    expect(screen.getByTestId("brief.strip").textContent).toContain("这一轮已处理· 仍有 1 项未消");
    expect(screen.getByText("再处理一遍")).toBeTruthy();
  });

  it("shows a failed run as interrupted, without the green strip", () => {
    vi.spyOn(chatStore, "ask").mockImplementation(() => {});
    render(
      <MorningBriefCard
        brief={brief}
        greeting="晚上好"
        onGo={vi.fn()}
        onProcessed={vi.fn(async () => true)}
      />,
    );
    fireEvent.click(screen.getByText("让 AI 逐条处理"));
    act(() => chatStore.dispatch({ type: "error", message: "引擎断开" }));
    expect(screen.getByTestId("brief.run.state").textContent).toBe("处理中断");
    expect(screen.getByText("引擎断开")).toBeTruthy();
    expect(screen.queryByTestId("brief.strip")).toBeNull();
  });
});

describe("brief items", () => {
  it.each([
    ["/trade?sym=CN.SHFE.rb2601", true],
    ["https://example.com/report", false],
    ["/nowhere", false],
    [undefined, false],
  ])("an item linking to %j is a button: %s", (href, button) => {
    const onGo = vi.fn();
    render(
      <MorningBriefCard
        brief={{ ...brief, items: [{ ...brief.items[0]!, href }] }}
        greeting="晚上好"
        onGo={onGo}
        onProcessed={vi.fn(async () => true)}
      />,
    );
    const item = screen.getByTestId("brief.item");
    expect(item.tagName).toBe(button ? "BUTTON" : "DIV");
    expect(item.textContent?.includes("›")).toBe(button);
    fireEvent.click(item);
    expect(onGo).toHaveBeenCalledTimes(button ? 1 : 0);
  });
});
