import { decode, list } from "../../foundation/decode";
import { PendingLine, type Position } from "../../foundation/records";
import {
  draftChanged,
  draftOf,
  guardText,
  lineBasePrice,
  pctFrom,
  isBadPrice,
  parsePrice,
  pendingByCode,
  ratioChoices,
  ratioSelected,
  requestOf,
} from "./linesEditorMath";

const pos = (over: Partial<Position> = {}): Position => ({
  symbol: "OPT",
  name: "",
  direction: "long",
  qty: 2,
  avg_price: 10,
  last_price: 11,
  unrealized_pnl: 0,
  unrealized_pct: 0,
  instrument: "option",
  stop: 560,
  targets: [{ price: 600, ratio: 0.5, armed: true }],
  ...over,
});

describe("price text", () => {
  it.each([
    ["", null, false],
    ["  ", null, false],
    [" 575.5 ", 575.5, false],
    ["580.", 580, false],
    [".5", 0.5, false],
    ["abc", null, true],
    ["0", null, true],
    ["-5", null, true],
    ["56O", null, true],
    ["1e3", null, true],
    ["Infinity", null, true],
  ])("%j reads %s, bad %s", (text, price, bad) => {
    expect(parsePrice(text)).toBe(price);
    expect(isBadPrice(text)).toBe(bad);
  });
});

describe("request", () => {
  it("sends an empty stop as null and leaves out rows without a price", () => {
    expect(
      requestOf({
        stop: "",
        rows: [
          { price: "", ratio: 1 / 3 },
          { price: "610", ratio: 1 },
        ],
      }),
    ).toEqual({ stop: null, targets: [{ price: 610, ratio: 1 }] });
  });

  it.each([
    ["a stop of abc", { stop: "abc", rows: [] }],
    ["a target of 59O", { stop: "560", rows: [{ price: "59O", ratio: 1 }] }],
  ])("has no request for %s", (_name, draft) => expect(requestOf(draft)).toBeNull());

  it("reads unchanged right after opening", () => {
    const p = pos();
    expect(draftChanged(draftOf(p), p)).toBe(false);
  });

  it.each([
    [
      "an empty extra row",
      (d: ReturnType<typeof draftOf>) => d.rows.push({ price: "", ratio: 1 / 3 }),
      false,
    ],
    ["a new stop", (d: ReturnType<typeof draftOf>) => (d.stop = "561"), true],
    ["another ratio", (d: ReturnType<typeof draftOf>) => (d.rows[0]!.ratio = 1), true],
    ["a removed target", (d: ReturnType<typeof draftOf>) => d.rows.pop(), true],
  ])("%s changes it: %s", (_name, edit, want) => {
    const p = pos();
    const draft = draftOf(p);
    edit(draft);
    expect(draftChanged(draft, p)).toBe(want);
  });
});

describe("base and guard", () => {
  it.each<[number, number | null, number | null]>([
    [627, 570, 10],
    [570, null, null],
    [570, 0, null],
    [1, 1e-300, null],
    [1e21, 1, null],
    [1.7e308, 1e-10, null],
  ])("%s from %s is %s %", (price, base, want) => {
    const pct = pctFrom(price, base);
    expect(pct === null ? null : Number(pct.toFixed(9))).toBe(want);
  });

  it.each([
    [{ entry_underlying: 570, mark_underlying: 580 }, 570],
    [{ entry_underlying: null, mark_underlying: 580 }, 580],
    [{ entry_underlying: 0 }, null],
  ])("%j measures from %s", (over, want) => expect(lineBasePrice(pos(over))).toBe(want));

  it.each([
    [undefined, "一根 1m bar 收盘站在线外才执行（穿透 ≥ 0.05%）。"],
    [{ confirm_bars: 3, buffer_pct: 0.001 }, "连续 3 根收盘都站在线外才执行（穿透 ≥ 0.10%）。"],
    [{ buffer_pct: 1e19 }, "一根 1m bar 收盘站在线外才执行（穿透 ≥ --）。"],
  ])("guard %j reads %s", (guard, want) => expect(guardText(guard)).toBe(want));

  it("selects 1/3 for a stored 0.333 and nothing for 0.4", () => {
    const picked = (r: number) =>
      ratioChoices.filter((c) => ratioSelected(c.value, r)).map((c) => c.label);
    expect(picked(0.333)).toEqual(["1/3"]);
    expect(picked(0.4)).toEqual([]);
  });
});

describe("pending lines", () => {
  const pierced = { code: "A", state: "confirm", line: 560, span: 1, need: 3, label: "止损" };
  const pullback = { code: "A", state: "pullback", line: 590 };
  it.each([
    ["a pierced line", [pierced], pierced],
    ["a pulled-back target, which needs only its line", [pullback], pullback],
    ["an entry with only its code", [{ code: "A" }], undefined],
    ["a line given as text", [{ ...pullback, line: "590" }], undefined],
    ["a pierced line without its bar counts", [{ ...pierced, span: null }], undefined],
    ["a pierced line without its label", [{ ...pierced, label: undefined }], undefined],
    ["a partial entry before a whole one", [{ code: "A", span: 2 }, pierced], pierced],
  ])("%s", (_name, pending, want) => {
    // As the account's reply is decoded: an entry its text could not be drawn from is left out.
    const read = decode(list(PendingLine), pending);
    expect(read.ok && pendingByCode(read.value).get("A")).toEqual(want);
  });
});
