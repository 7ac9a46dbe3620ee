import type { ApiFailure } from "../connection";
import { earliestFailure, failingPathsText } from "./bannerText";

const failures = (n: number): ApiFailure[] =>
  Array.from({ length: n }, (_, i) => ({ path: `/api/p${i + 1}`, message: "m", since: 5000 - i }));

describe("failingPathsText", () => {
  it.each([
    [1, "/api/p1"],
    [3, "/api/p1、/api/p2、/api/p3"],
    [4, "/api/p1、/api/p2、/api/p3 等 4 项"],
    [5, "/api/p1、/api/p2、/api/p3 等 5 项"],
  ])("%i failing paths", (n, want) => {
    expect(failingPathsText(failures(n))).toBe(want);
  });
});

it("earliestFailure finds the oldest failure, wherever it sits in the list", () => {
  expect(earliestFailure(failures(4))).toBe(4997);
});
