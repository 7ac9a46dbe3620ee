import { useEffect, useState, type ReactNode } from "react";

import { api } from "../foundation/api";
import { TopBar } from "../foundation/layout/TopBar";
import { useIsAdmin } from "../foundation/me";
import type { Prefs } from "../foundation/replies";
import { colors } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { SelectedMark } from "../foundation/ui/SelectedMark";
import { AccountsPanel } from "./accounts/AccountsPanel";
import { AlertSection } from "./AlertSection";
import { ConnectionSection, useConnectionState } from "./ConnectionSection";
import { MiscSection } from "./MiscSection";
import {
  amountText,
  capText,
  followEngine,
  isDirty,
  readSizing,
  settingsSubtitle,
  visibleSections,
  type SettingsSection,
  type TradingSizing,
} from "./prefsForm";
import { getPrefsState, reloadPrefs, savePrefsToEngine, usePrefs } from "./prefsStore";
import { StorageSection } from "./StorageSection";
import { TradeSection } from "./TradeSection";

const SAVE_FAILED = "没存上 —— 引擎没响应，改动还在，可以再试一次";

export function SettingsPage() {
  const store = usePrefs();
  const isAdmin = useIsAdmin();
  const sections = visibleSections(isAdmin);
  const [active, setActive] = useState<SettingsSection["id"]>("alert");
  // The working copy, with the engine's copy it was taken from or last followed: a field that
  // differs from that base is the user's edit.
  const [form, setForm] = useState<{ working: Prefs; base: Prefs } | null>(null);
  const working = form?.working ?? null;
  const [saveError, setSaveError] = useState("");
  const [saving, setSaving] = useState(false);
  const [savedAt, setSavedAt] = useState(0);
  const [sizingRefresh, setSizingRefresh] = useState(0);
  const [amount, setAmount] = useState("");
  const [cap, setCap] = useState("");
  const connection = useConnectionState();
  const [sizing, setSizing] = useState<TradingSizing | null>(null);

  useEffect(() => {
    let live = true;
    // A read that fails keeps the sizing shown: its absence would read as an engine without a
    // paper book, where edits have no effect.
    void api.prefs().then((reply) => {
      if (live && reply !== null) setSizing(readSizing(reply.trading));
    });
    return () => {
      live = false;
    };
  }, [active, store.prefs, sizingRefresh]);

  // The working copy is taken once. A later load (another device's save) reaches only the fields
  // the user has not edited: it never overwrites an edit, and a save never sends the other
  // device's change back as it was. While a save is on its way, its answer settles the copy.
  useEffect(() => {
    if (!store.known || saving) return;
    const latest = store.prefs;
    setForm((f) => {
      if (f === null) return { working: structuredClone(latest), base: latest };
      if (f.base === latest) return f;
      return { working: followEngine(f.working, [f.base], latest), base: latest };
    });
  }, [store.known, store.prefs, saving]);

  const orderAmount = working?.order_amount ?? null;
  const capFraction = working?.max_total_premium_pct ?? null;
  useEffect(() => setAmount(amountText(orderAmount)), [orderAmount]);
  useEffect(() => setCap(capText(capFraction)), [capFraction]);

  const dirty = isDirty(working, store.prefs);

  const edit = (patch: Partial<Prefs>) => {
    setForm((f) => f && { ...f, working: { ...f.working, ...patch } });
    setSaveError("");
  };

  const discard = () => {
    setForm({ working: structuredClone(store.prefs), base: store.prefs });
    setSaveError("");
  };

  const save = async () => {
    if (!working || saving) return;
    setSaving(true);
    setSaveError("");
    const sent = working;
    const ok = await savePrefsToEngine(sent);
    setSaving(false);
    if (!ok) {
      setSaveError(SAVE_FAILED);
      return;
    }
    // The engine's answer is the new base. A field follows it only if the user had left it alone
    // both before the save and while it was on its way; an edit the engine did not keep, or one
    // made meanwhile (even back to the old value), stays the user's.
    const stored = getPrefsState().prefs;
    setForm((f) => f && { working: followEngine(f.working, [f.base, sent], stored), base: stored });
    setSavedAt(Date.now());
    void reloadPrefs();
  };

  let content: ReactNode = null;
  switch (active) {
    case "trade":
      content = working && (
        <TradeSection
          prefs={working}
          sizing={sizing}
          dirty={dirty}
          amount={amount}
          cap={cap}
          onAmount={setAmount}
          onCap={setCap}
          edit={edit}
          onCapitalReset={() => setSizingRefresh((n) => n + 1)}
        />
      );
      break;
    case "alert":
      content = <AlertSection prefs={working} edit={edit} />;
      break;
    case "storage":
      content = <StorageSection />;
      break;
    case "accounts":
      content = isAdmin && (
        <Card>
          <AccountsPanel />
        </Card>
      );
      break;
    case "conn":
      content = <ConnectionSection state={connection} />;
      break;
    case "misc":
      content = <MiscSection />;
      break;
  }

  return (
    <div style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
      <TopBar title="设置" subtitle={settingsSubtitle(dirty, savedAt, Date.now())} />
      <div style={{ flex: 1, minHeight: 0, display: "flex" }}>
        <nav
          aria-label="设置分区"
          style={{
            width: 186,
            flexShrink: 0,
            padding: "14px 10px",
            borderRight: `1px solid ${colors.line}`,
            display: "flex",
            flexDirection: "column",
            gap: 2,
          }}
        >
          {sections.map((section) => {
            const on = section.id === active;
            return (
              <button
                key={section.id}
                type="button"
                data-testid={`settings.nav.${section.id}`}
                aria-current={on ? "page" : undefined}
                onClick={() => setActive(section.id)}
                style={{
                  position: "relative",
                  textAlign: "left",
                  padding: "8px 12px",
                  borderRadius: 8,
                  background: on ? colors.block : "transparent",
                }}
              >
                {on && <SelectedMark />}
                <div style={{ fontSize: 12.5, color: colors.text1, fontWeight: on ? 700 : 400 }}>
                  {section.label}
                </div>
                <div style={{ fontSize: 10, color: colors.text5, marginTop: 2 }}>{section.sub}</div>
              </button>
            );
          })}
        </nav>
        <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
          <div style={{ flex: 1, minHeight: 0, overflowY: "auto", padding: "16px 20px" }}>
            <div
              data-testid={`settings.section.${active}`}
              style={{ maxWidth: 680, display: "flex", flexDirection: "column", gap: 12 }}
            >
              {content}
            </div>
          </div>
          {dirty && (
            <div
              data-testid="settings.dirtyBar"
              style={{
                display: "flex",
                alignItems: "center",
                gap: 10,
                padding: "10px 20px",
                borderTop: `1px solid ${colors.lineStrong}`,
                background: colors.card,
                fontSize: 12,
              }}
            >
              <span style={{ color: colors.warn }}>有未保存的改动</span>
              {saveError && <span style={{ color: colors.up }}>· {saveError}</span>}
              <span style={{ flex: 1 }} />
              {/* A save on its way cannot be called back: 放弃 then would only hide it. */}
              <BarButton disabled={saving} onClick={discard}>
                放弃
              </BarButton>
              <BarButton primary disabled={saving} onClick={() => void save()}>
                {saving ? "保存中…" : "保存"}
              </BarButton>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

function BarButton({
  children,
  primary,
  disabled,
  onClick,
}: {
  children: ReactNode;
  primary?: boolean;
  disabled?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      style={{
        height: 30,
        padding: "0 16px",
        borderRadius: 8,
        fontSize: 12,
        fontWeight: 600,
        background: primary ? colors.primary : colors.block,
        color: primary ? "#fff" : colors.text2,
        ...(disabled && { opacity: 0.6, cursor: "not-allowed" }),
      }}
    >
      {children}
    </button>
  );
}
