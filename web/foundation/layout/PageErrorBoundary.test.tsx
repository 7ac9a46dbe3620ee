import { fireEvent, render, screen } from "@testing-library/react";

import { PageErrorBoundary } from "./PageErrorBoundary";

it("shows the failure in place of the page and tries the page again on request", () => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  let broken = true;
  function Page() {
    if (broken) throw new Error("bars missing");
    return <p>page body</p>;
  }
  render(
    <>
      <nav>sidebar</nav>
      <PageErrorBoundary>
        <Page />
      </PageErrorBoundary>
    </>,
  );
  expect(screen.getByRole("alert").textContent).toContain("bars missing");
  expect(screen.getByText("sidebar")).toBeTruthy();

  broken = false;
  fireEvent.click(screen.getByTestId("page.error.retry"));
  expect(screen.getByText("page body")).toBeTruthy();
  vi.restoreAllMocks();
});
