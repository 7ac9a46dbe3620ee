import { defineConfig } from "vitest/config";

// Browser tests: each file starts the fake engine and a headless chromium of its own.
export default defineConfig({
  test: {
    globals: true,
    environment: "node",
    include: ["web/e2e/**/*.e2e.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A poll waits for the page, not for a deadline: on a loaded runner a first read or a
    // reload after an event can take seconds.
    expect: { poll: { timeout: 10_000 } },
    fileParallelism: true,
    maxWorkers: 4,
  },
});
