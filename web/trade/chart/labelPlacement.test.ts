import { overlaps, placeLabel, type Rect } from "./labelPlacement";

describe("placeLabel", () => {
  const anchor = { x: 100, y: 100 };

  it.each([
    // text width 20 gives a 34 x 18 box
    ["centred under the anchor", anchor, 20, undefined, { left: 83, top: 111 }],
    ["pushed right at the left edge", { x: 5, y: 100 }, 20, 400, { left: 2, top: 111 }],
    ["pushed left at the right edge", { x: 398, y: 100 }, 20, 400, { left: 364, top: 111 }],
    ["upper limit wins in a narrow pane", { x: 10, y: 100 }, 20, 20, { left: -16, top: 111 }],
  ])("%s", (_name, at, textWidth, paneWidth, want) => {
    const placed = placeLabel("x", textWidth, at, 20, "red", paneWidth, []);
    expect(placed?.box).toMatchObject(want);
  });

  it("draws a leader only when the box is more than 11 px from the anchor", () => {
    expect(placeLabel("x", 20, anchor, 11, "red", undefined, [])?.leader).toBeNull();
    expect(placeLabel("x", 20, anchor, 12, "red", undefined, [])?.leader).toEqual({
      x1: 100,
      y1: 100,
      x2: 100,
      y2: 103,
    });
    // The anchor below the box: the leader ends at its bottom edge.
    expect(placeLabel("x", 20, anchor, -20, "red", undefined, [])?.leader?.y2).toBe(89);
  });

  it("refuses an overlapping box and keeps the occupied list unchanged", () => {
    const occupied: Rect[] = [{ left: 90, top: 115, width: 10, height: 10 }];
    expect(placeLabel("x", 20, anchor, 20, "red", undefined, occupied)).toBeNull();
    expect(occupied).toHaveLength(1);
  });

  it("accepts a box that only touches an occupied one, and occupies its place", () => {
    const occupied: Rect[] = [{ left: 83, top: 129, width: 34, height: 18 }];
    expect(placeLabel("x", 20, anchor, 20, "red", undefined, occupied)).not.toBeNull();
    expect(occupied).toHaveLength(2);
  });
});

it.each([
  [{ left: 0, top: 0, width: 10, height: 10 }, { left: 10, top: 0, width: 5, height: 5 }, false],
  [{ left: 0, top: 0, width: 10, height: 10 }, { left: 9, top: 9, width: 5, height: 5 }, true],
  [{ left: 0, top: 0, width: 10, height: 10 }, { left: 2, top: 10, width: 5, height: 5 }, false],
])("overlaps %o %o is %s", (a, b, want) => {
  expect(overlaps(a, b)).toBe(want);
});
