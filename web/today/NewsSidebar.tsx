import type { ReactNode } from "react";

import { listKeys } from "../foundation/listKeys";
import type { Subscription } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { Checkbox } from "../foundation/ui/Checkbox";
import { categoryUnread, newsViewHints, type NewsView } from "./newsHub";

export function SidebarTitle({ children }: { children: ReactNode }) {
  return (
    <div style={{ fontSize: 11, color: colors.text5, fontWeight: 600, marginBottom: 6 }}>
      {children}
    </div>
  );
}

export function SubscriptionRow({
  subscription,
  onToggle,
}: {
  subscription: Subscription;
  onToggle: (id: string) => void;
}) {
  const on = subscription.enabled;
  return (
    <div
      data-testid="news.subscription"
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        minHeight: 26,
        fontSize: 12,
        color: on ? colors.text2 : colors.text5,
      }}
    >
      <Checkbox
        checked={on}
        onChange={() => onToggle(subscription.id)}
        label={subscription.label}
      />
      <span
        title={subscription.label}
        style={{
          flex: 1,
          minWidth: 0,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
        }}
      >
        {subscription.label}
      </span>
      {subscription.unread !== 0 && (
        <span
          style={{
            flexShrink: 0,
            padding: "0 6px",
            borderRadius: 8,
            fontSize: 10.5,
            color: on ? colors.primarySoft : colors.text5,
            background: on ? "rgba(76,125,255,0.16)" : colors.block,
          }}
        >
          {subscription.unread}
        </span>
      )}
    </div>
  );
}

export function NewsSidebar({
  subscriptions,
  view,
  onView,
  onToggle,
}: {
  subscriptions: readonly Subscription[];
  view: NewsView;
  onView: (view: NewsView) => void;
  onToggle: (id: string) => void;
}) {
  const views: [NewsView, string][] = [
    ["digest", "归类推送"],
    ["timeline", "时间线"],
    ["unread", `未读 ${categoryUnread(subscriptions) ?? "—"}`],
  ];
  const hint = newsViewHints[view];
  const byCategory = subscriptions.filter((s) => s.kind === "category");
  const byChannel = subscriptions.filter((s) => s.kind === "channel");
  const categoryKeys = listKeys(byCategory.map((s) => s.id));
  const channelKeys = listKeys(byChannel.map((s) => s.id));
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <Card pad={10}>
        <div role="tablist" style={{ display: "flex", flexDirection: "column", gap: 2 }}>
          {views.map(([id, label]) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={view === id}
              onClick={() => onView(id)}
              style={{
                height: 30,
                padding: "0 10px",
                borderRadius: radii.btn,
                textAlign: "left",
                fontSize: 12.5,
                fontWeight: view === id ? 600 : 400,
                color: view === id ? colors.primarySoft : colors.text3,
                background: view === id ? "rgba(76,125,255,0.16)" : "transparent",
              }}
            >
              {label}
            </button>
          ))}
        </div>
        {hint && (
          <div
            data-testid="news.viewHint"
            style={{ marginTop: 8, fontSize: 11, color: colors.text4 }}
          >
            {hint}
          </div>
        )}
      </Card>
      <Card pad={12}>
        <SidebarTitle>按类别</SidebarTitle>
        {byCategory.map((s, i) => (
          <SubscriptionRow key={categoryKeys[i]} subscription={s} onToggle={onToggle} />
        ))}
      </Card>
      <Card pad={12}>
        <SidebarTitle>按来源</SidebarTitle>
        {byChannel.map((s, i) => (
          <SubscriptionRow key={channelKeys[i]} subscription={s} onToggle={onToggle} />
        ))}
        <div
          style={{
            marginTop: 8,
            paddingTop: 8,
            borderTop: `1px solid ${colors.line}`,
            fontSize: 11.5,
            color: colors.text4,
          }}
        >
          管理 {subscriptions.length} 个订阅源
        </div>
      </Card>
    </div>
  );
}
