import { render } from "@testing-library/react";

import { BriefRunCard } from "./BriefRunCard";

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
});
