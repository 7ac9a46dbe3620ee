import { afterAll, beforeEach } from "vitest";

import { apiErrors, forgetSamples, setApiBase } from "../../foundation/connection";
import { startFakeEngine, type FakeEngine } from "./server";

/**
 * For unit tests of the engine edge: starts a fake engine for the file and, before each test,
 * resets it and points the edge at it with nothing remembered of earlier tests (stored token,
 * failing reads, sample data handed out).
 */
export async function fakeEngineForEdgeTests(): Promise<FakeEngine> {
  const engine = await startFakeEngine();
  afterAll(() => engine.close());
  beforeEach(async () => {
    await engine.reset();
    localStorage.clear();
    apiErrors.set([]);
    forgetSamples();
    setApiBase(engine.url);
  });
  return engine;
}
