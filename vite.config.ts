import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// The page is served by the shell from its own URL scheme, so every reference is relative.
export default defineConfig({
  root: "web",
  base: "./",
  plugins: [react()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2022",
    reportCompressedSize: false,
  },
  server: { port: 5273, strictPort: true },
});
