import { colors } from "../theme";
import { TopBar } from "./TopBar";

/** The frame of a page whose code is still on its way. */
export function PageLoading({ title }: { title: string }) {
  return (
    <>
      <TopBar title={title} />
      <div data-testid="page.loading" style={{ flex: 1, minHeight: 0, background: colors.canvas }}>
        <div style={{ display: "grid", placeItems: "center", height: "100%" }}>
          <span className="spinner" />
        </div>
      </div>
    </>
  );
}
