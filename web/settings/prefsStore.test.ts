import type { Prefs } from "../foundation/replies";
import { noContent, ok, settle, stubEngine, type Answer } from "./testEngine";

const engineCopy: Prefs = {
  alert_scope: "watched",
  alert_levels: ["high"],
  quiet_hours: { enabled: true, start: "22:00", end: "06:00" },
  quiet_allow: "none",
  badge_mode: "off",
  order_amount: 30000,
  max_total_premium_pct: 0.2,
};

async function freshStore(answer: () => Answer | Promise<Answer>, save: Answer = { status: 500 }) {
  vi.resetModules();
  const engine = stubEngine({
    "GET /api/workbench/prefs": answer,
    "PUT /api/workbench/prefs": save,
  });
  return { engine, store: await import("./prefsStore") };
}

afterEach(() => vi.unstubAllGlobals());

function setVisibility(state: DocumentVisibilityState) {
  vi.spyOn(document, "visibilityState", "get").mockReturnValue(state);
  document.dispatchEvent(new Event("visibilitychange"));
}

describe("prefsStore", () => {
  it("loads at the first subscription and again when the page becomes visible", async () => {
    const { engine, store } = await freshStore(() => ok({ prefs: engineCopy, stored: true }));
    expect(engine.sent).toHaveLength(0);
    const stop = store.subscribePrefs(() => {});
    store.subscribePrefs(() => {})();
    await settle();
    expect(store.getPrefsState()).toMatchObject({ prefs: engineCopy, stored: true, known: true });
    setVisibility("hidden");
    await settle();
    expect(engine.sent).toHaveLength(1);
    setVisibility("visible");
    await settle();
    expect(engine.sent).toHaveLength(2);
    stop();
    vi.restoreAllMocks();
  });

  it("drops a load asked for while one is under way", async () => {
    let release: (a: Answer) => void = () => {};
    const { engine, store } = await freshStore(
      () => new Promise<Answer>((done) => (release = done)),
    );
    const first = store.loadPrefs();
    await store.loadPrefs();
    await settle();
    expect(engine.sent).toHaveLength(1);
    release(ok({ prefs: engineCopy, stored: false }));
    await first;
    expect(store.getPrefsState()).toMatchObject({ stored: false, known: true });
  });

  it("keeps a save's copy over a load that was asked before the save and answered after it", async () => {
    let release: (a: Answer) => void = () => {};
    const { store } = await freshStore(
      () => new Promise<Answer>((done) => (release = done)),
      ok({ prefs: { ...engineCopy, badge_mode: "dot" } }),
    );
    const slowLoad = store.loadPrefs();
    await settle();
    expect(await store.savePrefsToEngine({ ...engineCopy, badge_mode: "dot" })).toBe(true);
    release(ok({ prefs: engineCopy, stored: true }));
    await slowLoad;
    expect(store.getPrefsState().prefs.badge_mode).toBe("dot");
  });

  it.each([
    ["refuses it in its reply", ok({ ok: false, error: "quiet_hours.start invalid" }), false],
    ["takes it without a copy", ok({ ok: true }), true],
  ])("reports a save the engine %s as such", async (_, answer, saved) => {
    const { store } = await freshStore(() => ok({ prefs: engineCopy, stored: true }), answer);
    await store.loadPrefs();
    const edited = { ...engineCopy, badge_mode: "dot" };
    expect(await store.savePrefsToEngine(edited)).toBe(saved);
    expect(store.getPrefsState().prefs.badge_mode).toBe(saved ? "dot" : "off");
  });

  it("keeps its state when the engine does not answer", async () => {
    const { store } = await freshStore(() => ({ network: true }));
    await store.loadPrefs();
    expect(store.getPrefsState()).toMatchObject({ prefs: store.defaultPrefs, known: false });
  });

  it("sends back what the engine sent for the fields the user left alone, however it reads", async () => {
    const sent = {
      alert_scope: 5,
      alert_levels: ["high", 7],
      quiet_hours: { enabled: "yes", start: "22:00", end: "06:00", days: [1, 2] },
      quiet_allow: "none",
      badge_mode: "off",
      order_amount: "30000",
      max_total_premium_pct: "0.2",
      phone_only: true,
    };
    const { engine, store } = await freshStore(() => ok({ prefs: sent, stored: true }), noContent);
    await store.loadPrefs();
    const shown = store.getPrefsState().prefs;
    expect(shown).toMatchObject({ alert_scope: "", alert_levels: ["high"], order_amount: null });
    const edited = {
      ...shown,
      badge_mode: "dot",
      max_total_premium_pct: 0.3,
      quiet_hours: { ...shown.quiet_hours, start: "21:00" },
    };
    expect(await store.savePrefsToEngine(edited)).toBe(true);
    expect(engine.to("PUT", "/api/workbench/prefs")[0]?.body).toEqual({
      ...sent,
      badge_mode: "dot",
      max_total_premium_pct: 0.3,
      quiet_hours: { ...sent.quiet_hours, start: "21:00" },
    });
    // The engine stored what was sent: the page reads it as what it just saved.
    expect(JSON.stringify(store.getPrefsState().prefs)).toBe(JSON.stringify(edited));
  });
});
