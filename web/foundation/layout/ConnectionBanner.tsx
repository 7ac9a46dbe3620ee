import { useEffect, useSyncExternalStore } from "react";

import { getApiErrors, samplesShown, setAside, subscribeApiErrors } from "../connection";
import { formatClock } from "../format";
import { loadApi } from "../lazyApi";
import { useStore } from "../store";
import { colors } from "../theme";
import { IconRefresh } from "../ui/icons";
import { BannerBar } from "./BannerBar";
import { bannerHeadline, earliestFailure, failingPathsText } from "./bannerText";

export const bannerRetryMs = 60_000;

/**
 * The core reads retried while anything fails; each success clears its own entry. Their answers
 * are not shown, so their sample data is no sample data on screen.
 */
function retryCoreReads(): void {
  void loadApi().then(({ api }) => {
    void api.health().then(setAside);
    void api.engine().then(setAside);
    void api.prefs();
    void api.session();
  });
}

export function ConnectionBanner() {
  const errors = useSyncExternalStore(subscribeApiErrors, getApiErrors, getApiErrors);
  const showingSample = useStore(samplesShown);
  // Keyed on failing at all, not on how many: each read failing or recovering must not restart
  // the wait, or a retry might never come round.
  const failing = errors.length > 0;

  useEffect(() => {
    if (!failing) return;
    const timer = setInterval(retryCoreReads, bannerRetryMs);
    return () => clearInterval(timer);
  }, [failing]);

  const first = errors[0];
  if (!first) return null;
  return (
    <BannerBar tone="warn" testId="banner">
      <strong data-testid="banner.headline" style={{ color: colors.warn, fontWeight: 600 }}>
        {bannerHeadline(showingSample)}
      </strong>
      <span data-testid="banner.paths" data-selectable>
        取数失败：{failingPathsText(errors)}
      </span>
      <span data-testid="banner.since" style={{ fontSize: 11, color: colors.text5 }}>
        自 {formatClock(earliestFailure(errors) / 1000)} 起 · {first.message}
      </span>
      <button
        type="button"
        data-testid="banner.reconnect"
        onClick={() => location.reload()}
        style={{
          marginLeft: "auto",
          display: "inline-flex",
          alignItems: "center",
          gap: 5,
          height: 24,
          padding: "0 9px",
          borderRadius: 6,
          color: colors.warn,
          background: "rgba(245,165,36,0.12)",
          fontSize: 12,
        }}
      >
        <IconRefresh size={13} />
        重新连接
      </button>
    </BannerBar>
  );
}
