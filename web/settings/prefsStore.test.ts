import type { Prefs } from "../foundation/replies";
import { ok, settle, stubEngine, type Answer } from "./testEngine";

const engineCopy: Prefs = {
  alert_scope: "watched",
  alert_levels: ["high"],
  quiet_hours: { enabled: true, start: "22:00", end: "06:00" },
  quiet_allow: "none",
  badge_mode: "off",
  order_amount: 30000,
  max_total_premium_pct: 0.2,
};

async function freshStore(answer: () => Answer | Promise<Answer>) {
  vi.resetModules();
  const engine = stubEngine({ "GET /api/workbench/prefs": answer });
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

  it("keeps its state when the engine does not answer", async () => {
    const { store } = await freshStore(() => ({ network: true }));
    await store.loadPrefs();
    expect(store.getPrefsState()).toMatchObject({ prefs: store.defaultPrefs, known: false });
  });
});
