import { render } from "preact";

import "../../reactOnPreact";
import { palette } from "../palette";
import { PageLoading } from "./PageLoading";
import { TopBar } from "./TopBar";
import { preactRoot } from "../../preactRoot.testing";

// The build runs the pages on preact/compat; this file renders them with it, not with React.
vi.mock("react", () => import("preact/compat"));
vi.mock("react/jsx-runtime", () => import("preact/jsx-runtime"));
vi.mock("react/jsx-dev-runtime", () => import("preact/jsx-runtime"));

const root = preactRoot();
beforeEach(() => {
  vi.stubGlobal("fetch", () => new Promise(() => undefined));
});
afterEach(() => {
  palette.close();
  vi.unstubAllGlobals();
});

const pressPaletteKey = () =>
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true }));

it("opens the palette with Ctrl+K as soon as a page has swapped its loading bar for its own", async () => {
  render(<PageLoading title="今日" />, root());
  await new Promise((done) => setTimeout(done, 50));
  render(
    <main>
      <TopBar title="今日" />
    </main>,
    root(),
  );
  pressPaletteKey();
  expect(palette.isOpen()).toBe(true);
});
