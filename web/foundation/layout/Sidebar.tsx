import type { ComponentType } from "react";

import { useMe, usePermission } from "../me";
import { isActivePath, navigate, routeHref, useRoute } from "../router";
import { colors, radii, sidebarWidth } from "../theme";
import type { IconProps } from "../ui/Icon";
import { IconChat, IconNews, IconResearch, IconSettings, IconToday, IconTrade } from "../ui/icons";
import { FrameBoundary } from "./FrameBoundary";
import { hotkeyHint } from "./hotkeys";

/**
 * The left column. Should it fail to draw what the engine said about the user, the links are
 * drawn without the user, so that every page stays one click away.
 */
export function Sidebar() {
  return (
    <FrameBoundary part="sidebar" fallback={() => <SidebarColumn canAskAi={false} />}>
      <UserSidebar />
    </FrameBoundary>
  );
}

function UserSidebar() {
  return <SidebarColumn canAskAi={usePermission("ai")} />;
}

function SidebarColumn({ canAskAi }: { canAskAi: boolean }) {
  return (
    <nav
      data-testid="sidebar"
      style={{
        width: sidebarWidth,
        flexShrink: 0,
        display: "flex",
        flexDirection: "column",
        background: colors.surface,
        borderRight: `1px solid ${colors.line}`,
        padding: "16px 10px 12px",
        minHeight: 0,
      }}
    >
      <Brand />
      <div style={{ display: "flex", flexDirection: "column", gap: 2, flex: 1, minHeight: 0 }}>
        <SidebarLink id="today" to="/" label="今日" icon={IconToday} />
        {canAskAi && <SidebarLink id="ai" to="/ai" label="AI 对话" icon={IconChat} />}
        <NavSection>业务域</NavSection>
        <SidebarLink id="trade" to="/trade" label="交易台" icon={IconTrade} />
        <SidebarLink id="news" to="/news" label="资讯中枢" icon={IconNews} />
        <SidebarLink id="research" to="/research" label="研究台" icon={IconResearch} />
        <NavSection>系统</NavSection>
        <NavComingSoon label="自动化" />
        <NavComingSoon label="数据源" />
        <NavComingSoon label="知识库" />
      </div>
      <FrameBoundary part="sidebar.user" fallback={() => <FooterView name="Torvane" role="" />}>
        <UserFooter />
      </FrameBoundary>
    </nav>
  );
}

function Brand() {
  return (
    <div style={{ display: "flex", alignItems: "center", gap: 10, padding: "0 6px 18px" }}>
      <div
        aria-hidden="true"
        style={{
          width: 30,
          height: 30,
          borderRadius: 9,
          flexShrink: 0,
          display: "grid",
          placeItems: "center",
          background: `linear-gradient(135deg, ${colors.primary}, ${colors.purple})`,
          color: "#fff",
          fontSize: 15,
        }}
      >
        ✦
      </div>
      <div style={{ minWidth: 0 }}>
        <div style={{ fontSize: 14, fontWeight: 600, color: colors.text1, lineHeight: 1.3 }}>
          Torvane工作台
        </div>
        <div
          style={{
            fontSize: 8.5,
            color: colors.text5,
            letterSpacing: 0.6,
            lineHeight: 1.4,
            whiteSpace: "nowrap",
          }}
        >
          PERSONAL AI WORKSPACE
        </div>
      </div>
    </div>
  );
}

interface SidebarLinkProps {
  id: string;
  to: string;
  label: string;
  icon: ComponentType<Omit<IconProps, "children">>;
}

function SidebarLink({ id, to, label, icon: Glyph }: SidebarLinkProps) {
  const { path } = useRoute();
  const active = isActivePath(to, path);
  return (
    <a
      href={routeHref(to)}
      data-testid={`sidebar.link.${id}`}
      aria-current={active ? "page" : undefined}
      title={label + hotkeyHint(to)}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        height: 36,
        padding: "0 10px",
        borderRadius: radii.btn,
        fontSize: 13.5,
        fontWeight: active ? 600 : 500,
        color: active ? colors.text1 : colors.text3,
        background: active ? "rgba(76,125,255,0.14)" : undefined,
      }}
    >
      <Glyph size={17} color={active ? colors.primarySoft : colors.text4} />
      {label}
    </a>
  );
}

function NavSection({ children }: { children: string }) {
  return (
    <div
      style={{ padding: "14px 10px 4px", fontSize: 10.5, color: colors.text5, letterSpacing: 1 }}
    >
      {children}
    </div>
  );
}

function NavComingSoon({ label }: { label: string }) {
  return (
    <div
      title="后续版本开放"
      aria-disabled="true"
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        height: 32,
        padding: "0 10px",
        fontSize: 13,
        color: colors.text5,
        cursor: "not-allowed",
      }}
    >
      <span style={{ width: 17, textAlign: "center" }}>·</span>
      {label}
    </div>
  );
}

function UserFooter() {
  const me = useMe();
  const role = !me ? "连接中…" : me.is_admin ? "管理员" : "子账号";
  return <FooterView name={me?.username ?? "Torvane"} role={role} />;
}

function FooterView({ name, role }: { name: string; role: string }) {
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        gap: 9,
        padding: "10px 6px 0",
        borderTop: `1px solid ${colors.line}`,
      }}
    >
      <div
        aria-hidden="true"
        style={{
          width: 28,
          height: 28,
          borderRadius: "50%",
          flexShrink: 0,
          display: "grid",
          placeItems: "center",
          background: "rgba(183,155,255,0.20)",
          color: colors.purple,
          fontSize: 12.5,
          fontWeight: 600,
        }}
      >
        T
      </div>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div
          data-testid="sidebar.user"
          style={{
            fontSize: 12.5,
            color: colors.text2,
            overflow: "hidden",
            textOverflow: "ellipsis",
            whiteSpace: "nowrap",
          }}
        >
          {name}
        </div>
        <div data-testid="sidebar.role" style={{ fontSize: 10.5, color: colors.text5 }}>
          {role}
        </div>
      </div>
      <button
        type="button"
        data-testid="sidebar.settings"
        title="设置（偏好、引擎地址、版本与更新）"
        aria-label="设置"
        onClick={() => navigate("/settings")}
        style={{
          width: 26,
          height: 26,
          borderRadius: 7,
          display: "grid",
          placeItems: "center",
          color: colors.text4,
          flexShrink: 0,
        }}
      >
        <IconSettings size={16} />
      </button>
    </div>
  );
}
