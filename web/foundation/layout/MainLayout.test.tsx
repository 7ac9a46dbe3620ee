import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";

import { setCurrentUser } from "../me";
import { palette } from "../palette";
import type { CurrentUser } from "../records";
import { MainLayout } from "./MainLayout";
import { PageErrorBoundary } from "./PageErrorBoundary";
import { TopBar } from "./TopBar";

const broken = vi.hoisted(() => ({ palette: false }));

vi.mock("./CommandPalette", async () => {
  const { palette: flag } = await import("../palette");
  return {
    CommandPalette: function CommandPalette() {
      const open = flag.useOpen();
      if (open && broken.palette) throw new Error("palette cannot draw");
      return open ? <div data-testid="palette" /> : null;
    },
  };
});

const admin: CurrentUser = {
  uid: "u1",
  username: "ada",
  role: "admin",
  is_admin: true,
  perms: { rules: 1, paper: 1, ai: 1, capital: 1 },
  labels: {},
};

function ThrowingPage(): never {
  throw new Error("page cannot draw");
}

beforeEach(() => {
  vi.stubGlobal("fetch", () => new Promise(() => undefined));
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  history.replaceState(null, "", "#/");
  broken.palette = false;
  setCurrentUser(admin);
});
afterEach(() => {
  act(() => palette.close());
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("one part of the window failing", () => {
  it.each([
    ["a page that throws", "page"],
    ["a user the sidebar cannot draw", "user"],
    ["a palette that throws when opened", "palette"],
  ] as const)(
    "%s leaves the links, the question field and the palette key working",
    async (_n, part) => {
      if (part === "user")
        setCurrentUser({ ...admin, username: { name: "ada" } as unknown as string });
      broken.palette = part === "palette";
      const page =
        part === "page" ? (
          <PageErrorBoundary title="今日">
            <ThrowingPage />
          </PageErrorBoundary>
        ) : (
          <TopBar title="今日" />
        );
      render(<MainLayout page={page} />);

      for (const id of ["today", "ai", "trade", "news", "research"]) {
        expect(screen.getByTestId(`sidebar.link.${id}`)).toBeTruthy();
      }
      expect(screen.getByTestId("sidebar.settings")).toBeTruthy();
      expect(screen.getByTestId("topbar.question")).toBeTruthy();
      expect(screen.queryAllByTestId("page.error")).toHaveLength(part === "page" ? 1 : 0);

      fireEvent.keyDown(window, { key: "k", ctrlKey: true });
      const opened = () => screen.queryByTestId(broken.palette ? "palette.failed" : "palette");
      // The palette's code arrives after the frame's first paint.
      await waitFor(() => expect(opened()).toBeTruthy());

      // Closed, and opened again: a palette that failed once is tried afresh.
      act(() => palette.close());
      expect(opened()).toBeNull();
      fireEvent.keyDown(window, { key: "k", ctrlKey: true });
      expect(opened()).toBeTruthy();
    },
  );
});
