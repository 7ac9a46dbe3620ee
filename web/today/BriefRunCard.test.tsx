import { render } from "@testing-library/react";

import type { ToolCall } from "../foundation/chat/chatTypes";
import type { BriefRun } from "./morningBrief";
import { BriefRunCard } from "./BriefRunCard";

const running = (toolCalls: ToolCall[]): BriefRun => ({
  running: true,
  answer: null,
  toolCalls,
  error: null,
  at: Date.now() / 1000,
});

const call = (id: string, name: string): ToolCall => ({
  id,
  name,
  risk: "read",
  args: {},
  status: "running",
  approved: false,
});

describe("BriefRunCard", () => {
  it("puts the blinking cursor at the end of the answer while it streams", () => {
    const { container } = render(
      <BriefRunCard
        run={{
          running: true,
          answer: {
            id: "a",
            role: "assistant",
            content: "第一项：螺纹\n\n第二项：原油",
            refs: [],
            tool_calls: [],
            created_at: Date.now() / 1000,
            streaming: true,
          },
          toolCalls: [],
          error: null,
          at: Date.now() / 1000,
        }}
        onGo={vi.fn()}
        onApprove={vi.fn()}
        onReject={vi.fn()}
      />,
    );
    const cursor = container.querySelector(".cursor-blink")!;
    expect(cursor.parentElement?.textContent).toBe("第二项：原油▍");
    expect(cursor.nextSibling).toBeNull();
  });

  it("draws each call of the replies once when two replies reuse an id, as the list changes", () => {
    const [a, b, c, d] = [
      call("t1", "quote"),
      call("t2", "news"),
      call("t1", "notify"),
      call("t1", "plan"),
    ];
    const card = (calls: ToolCall[]) => (
      <BriefRunCard run={running(calls)} onGo={vi.fn()} onApprove={vi.fn()} onReject={vi.fn()} />
    );
    const { container, rerender } = render(card([a, b, c]));
    const names = () =>
      [...container.querySelectorAll('[data-testid="chat.toolCall"] button')].map(
        (el) => el.children[1]!.textContent,
      );
    expect(names()).toEqual(["quote", "news", "notify"]);
    rerender(card([c, b, a]));
    expect(names()).toEqual(["notify", "news", "quote"]);
    rerender(card([c, a, b, d]));
    expect(names()).toEqual(["notify", "quote", "news", "plan"]);
    rerender(card([a, b]));
    expect(names()).toEqual(["quote", "news"]);
  });
});
