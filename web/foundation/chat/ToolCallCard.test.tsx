import { fireEvent, render, screen } from "@testing-library/react";
import type { ToolCall } from "./chatTypes";
import { ToolCallCard } from "./ToolCallCard";

const call = (over: Partial<ToolCall>): ToolCall => ({
  id: "c1",
  name: "send_notice",
  risk: "external",
  args: { to: "<img src=x onerror=alert(1)>" },
  status: "pending",
  approved: false,
  ...over,
});

describe("ToolCallCard", () => {
  it("reports confirm and refuse with the call's id", () => {
    const approve = vi.fn();
    const reject = vi.fn();
    render(<ToolCallCard call={call({})} summary="" onApprove={approve} onReject={reject} />);
    fireEvent.click(screen.getByText("确认执行"));
    fireEvent.click(screen.getByText("拒绝"));
    expect(approve).toHaveBeenCalledWith("c1");
    expect(reject).toHaveBeenCalledWith("c1");
  });

  it("locks the bar while a confirmation is on its way", () => {
    const approve = vi.fn();
    render(
      <ToolCallCard call={call({})} summary="" onApprove={approve} onReject={vi.fn()} confirming />,
    );
    fireEvent.click(screen.getByText("已确认，等待执行…"));
    fireEvent.click(screen.getByText("拒绝"));
    expect(approve).not.toHaveBeenCalled();
  });

  it.each([
    ["rejected", "为什么没执行"],
    ["failed", "错误"],
  ] as const)("a %s call explains itself under %s, as text", (status, heading) => {
    const { container } = render(
      <ToolCallCard
        call={call({ status, error: "<b>no</b>" })}
        summary=""
        onApprove={vi.fn()}
        onReject={vi.fn()}
      />,
    );
    expect(screen.queryByText("确认执行")).toBeNull();
    fireEvent.click(screen.getByText("send_notice"));
    expect(screen.getByText(heading)).toBeTruthy();
    expect(screen.getByText("<b>no</b>")).toBeTruthy();
    expect(container.querySelector("b, img")).toBeNull();
  });

  it.each([
    ["rejected", ""],
    ["failed", ""],
    ["rejected", "  "],
  ] as const)("a %s call with the error %j shows no error box", (status, error) => {
    const { container } = render(
      <ToolCallCard
        call={call({ status, error })}
        summary=""
        onApprove={vi.fn()}
        onReject={vi.fn()}
      />,
    );
    fireEvent.click(screen.getByText("send_notice"));
    expect(screen.queryByText("为什么没执行")).toBeNull();
    expect(screen.queryByText("错误")).toBeNull();
    // Arguments, then the risk hint: nothing in between.
    expect(container.querySelectorAll("pre")).toHaveLength(1);
  });
});
