import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [react()],
  test: {
    globals: true,
    environment: "jsdom",
    include: ["web/**/*.test.{ts,tsx}"],
    exclude: ["web/e2e/**", "node_modules/**"],
    // Formatters must not depend on the machine's zone: run far from UTC+8.
    env: { TZ: "America/New_York" },
    // A page's first test also pays for transforming its modules; on a busy runner that alone
    // can take seconds.
    testTimeout: 20_000,
    hookTimeout: 30_000,
  },
});
