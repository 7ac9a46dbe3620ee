import { ReadOrder } from "./readOrder";

describe("ReadOrder", () => {
  it.each([
    ["in order", [1, 2], [true, true]],
    ["the later first", [2, 1], [true, false]],
    ["one of three late", [1, 3, 2], [true, true, false]],
  ])("takes answers %s only when none newer is shown", (_, answered, taken) => {
    const order = new ReadOrder();
    [1, 2, 3].slice(0, answered.length).forEach(() => order.ask());
    expect(answered.map((n) => order.take(n))).toEqual(taken);
  });
});
