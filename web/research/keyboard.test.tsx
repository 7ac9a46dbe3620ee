import { fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";

import { asset } from "./market/macroFixture";
import { ModeCards } from "./researchCards";
import { CrossAssetMatrix } from "./strength/CrossAssetMatrix";
import { RelativeStrengthGrid } from "./strength/RelativeStrengthGrid";

const assets = [
  asset("SPX", "权益", { name: "标普500" }),
  asset("XAU", "贵金属", { name: "黄金" }),
];

/** Whether the keyboard reaches the element: a control, or anything with a tab stop. */
const reachable = (el: HTMLElement) =>
  el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && el.getAttribute("tabindex") !== "-1";

describe("research controls work from the keyboard", () => {
  it.each<[string, (act: (v: string) => void) => ReactElement, () => HTMLElement, string]>([
    [
      "a mode card",
      (act) => <ModeCards mode="quick" onChange={act} />,
      () => screen.getByRole("button", { name: /财报对比/ }),
      "report",
    ],
    [
      "a matrix row",
      (act) => <CrossAssetMatrix assets={assets} current={null} onPick={act} />,
      () => screen.getAllByTestId("market.matrixRow")[1]!,
      "XAU",
    ],
    [
      "a matrix header",
      () => <CrossAssetMatrix assets={assets} current={null} onPick={() => {}} />,
      () => screen.getByRole("button", { name: /当日/ }),
      "",
    ],
    [
      "a relative-strength row",
      (act) => <RelativeStrengthGrid assets={assets} onPick={act} />,
      () => screen.getAllByRole("row")[2]!,
      "XAU",
    ],
  ])("%s", (_name, view, target, want) => {
    const act = vi.fn();
    render(view(act));
    const el = target();
    expect(reachable(el)).toBe(true);
    el.focus();
    expect(document.activeElement).toBe(el);
    fireEvent.keyDown(el, { key: "Enter" });
    // A native button acts on Enter by itself; jsdom only sends the key, so click stands in.
    if (el.tagName === "BUTTON") fireEvent.click(el);
    if (want) expect(act).toHaveBeenCalledWith(want);
    else expect(el.textContent).toContain("↓");
  });
});
