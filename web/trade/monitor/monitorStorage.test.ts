import {
  loadOnTop,
  loadPositionsGeom,
  loadPositionsView,
  logicalGeometry,
  readOnTop,
  readPositionsGeom,
  readPositionsView,
  savePositionsView,
  stepZoom,
} from "./monitorStorage";

describe("stored view", () => {
  it.each([
    [null, { tf: "1m", zoom: 120 }],
    ["not json", { tf: "1m", zoom: 120 }],
    ['{"tf":"2h","zoom":100}', { tf: "1m", zoom: 120 }],
    ['{"tf":"5m","zoom":100}', { tf: "5m", zoom: 120 }],
    ['{"tf":"1d","zoom":40}', { tf: "1d", zoom: 40 }],
    ['{"tf":"15m","zoom":"40"}', { tf: "15m", zoom: 120 }],
  ])("%s reads as %j", (text, want) => expect(readPositionsView(text)).toEqual(want));

  it("round-trips through local storage", () => {
    savePositionsView({ tf: "30m", zoom: 60 });
    expect(loadPositionsView()).toEqual({ tf: "30m", zoom: 60 });
  });
});

describe("stored geometry", () => {
  it.each([
    ['{"w":300,"h":500,"x":1,"y":2}', null],
    ['{"w":301,"h":200,"x":1,"y":2}', null],
    ['{"w":301,"h":201,"x":1,"y":2}', { w: 301, h: 201, x: 1, y: 2 }],
    ['{"w":800,"h":600,"x":-40,"y":0}', { w: 800, h: 600, x: -40, y: 0 }],
    ['{"w":800,"h":600}', null],
    ['{"w":"800","h":600,"x":0,"y":0}', null],
    ["[1,2]", null],
    [null, null],
  ])("%s restores %j", (text, want) => expect(readPositionsGeom(text)).toEqual(want));

  it("turns physical pixels into logical ones", () => {
    expect(logicalGeometry({ width: 2080, height: 1320 }, { x: 200, y: 101 }, 2)).toEqual({
      w: 1040,
      h: 660,
      x: 100,
      y: 51,
    });
    expect(logicalGeometry({ width: 800, height: 600 }, { x: 0, y: 0 }, 0)).toMatchObject({
      w: 800,
    });
  });

  it("ignores what it cannot read", () => {
    localStorage.setItem("zq.mini.geom", "{broken");
    expect(loadPositionsGeom()).toBeNull();
  });
});

describe("on top", () => {
  it.each([
    [null, true],
    ["1", true],
    ["0", false],
    ["yes", false],
  ])("%s reads as %s", (text, want) => expect(readOnTop(text)).toBe(want));

  it("defaults to on when storage refuses", () => {
    const get = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(loadOnTop()).toBe(true);
    get.mockRestore();
  });
});

describe("stepZoom", () => {
  it.each([
    [100, -1, 80],
    [100, 1, 160],
    [20, -1, 20],
    [240, 1, 240],
    [120, -1, 80],
    [120, 1, 160],
    [10, 0, 20],
    [999, 1, 30],
  ])("stepZoom(%s, %s) = %s", (zoom, delta, want) => expect(stepZoom(zoom, delta)).toBe(want));
});
