import { colors } from "../theme";
import { TopBar } from "./TopBar";

export interface PageLoadingProps {
  title: string;
  subtitle?: string;
  testId?: string;
}

/** A page's frame with a spinner, while its code or its first data is on its way. */
export function PageLoading({ title, subtitle, testId }: PageLoadingProps) {
  return (
    <>
      <TopBar title={title} subtitle={subtitle} />
      <div
        data-testid={testId}
        style={{
          flex: 1,
          minHeight: 0,
          display: "grid",
          placeItems: "center",
          background: colors.canvas,
        }}
      >
        <span className="spinner" />
      </div>
    </>
  );
}
