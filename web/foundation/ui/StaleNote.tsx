import { formatClock } from "../format";
import { colors } from "../theme";

/** A quiet line saying that what is shown is the last answer, not the current one. */
export function StaleNote({ at, testId }: { at: number | null; testId?: string }) {
  if (at === null) return null;
  return (
    <span
      data-testid={testId}
      title="最近一次刷新没取到数据，等引擎恢复后会自动更新"
      style={{ fontSize: 11, color: colors.warn, whiteSpace: "nowrap" }}
    >
      {`刷新失败 · 显示的是 ${formatClock(at / 1000)} 取到的数据`}
    </span>
  );
}
