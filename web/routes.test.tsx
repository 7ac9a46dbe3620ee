import { render, screen } from "@testing-library/react";

import { pagePaths } from "./foundation/router";
import { pageRoutes, RoutedPage } from "./routes";

beforeEach(() => vi.stubGlobal("fetch", () => new Promise(() => undefined)));
afterEach(() => vi.unstubAllGlobals());
// The pages' code goes on loading after their tests; it must arrive before the file ends.
afterAll(() => vi.dynamicImportSettled());

it.each([
  ["#/news", "#/news", "资讯中枢"],
  ["#/settings?tab=x", "#/settings?tab=x", "设置"],
  ["#/nowhere", "#/", "今日"],
  ["#/news/old", "#/", "今日"],
])("%j shows its page", (start, hash, title) => {
  history.replaceState(null, "", start);
  const length = history.length;
  render(<RoutedPage />);
  expect(screen.getByTestId("topbar.title").textContent).toBe(title);
  expect(location.hash).toBe(hash);
  expect(history.length).toBe(length);
});

it("has a page for every path that engine links are checked against", () => {
  expect(pageRoutes.map((r) => r.path)).toEqual(pagePaths);
});
