import react from "@vitejs/plugin-react";
import { brotliCompressSync, constants } from "node:zlib";
import { defineConfig, type Plugin } from "vite";

const kB = (n: number) => `${(n / 1024).toFixed(1)} kB`;

const brotliSize = (bytes: Uint8Array) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

/** The first route's page: what the main window shows at its first paint, beside the frame. */
const firstPage = /[\\/]web[\\/]today[\\/]TodayPage\.tsx$/;

/**
 * Brotli sizes, file by file: the main script, the scripts the first frame waits for (the main
 * script, the first route's page and what they import, never what they load lazily) and the sum
 * of all files each compressed on its own. The program embeds them all in one Brotli stream,
 * smaller than that sum; its build prints that figure.
 */
function reportBrotliSizes(): Plugin {
  let summary = "";
  return {
    name: "report-brotli-sizes",
    apply: "build",
    generateBundle(_options, bundle) {
      let raw = 0;
      let packed = 0;
      let main = "";
      const packedSize = new Map<string, number>();
      for (const file of Object.values(bundle)) {
        const bytes = Buffer.from(file.type === "chunk" ? file.code : file.source);
        const size = brotliSize(bytes);
        packedSize.set(file.fileName, size);
        raw += bytes.length;
        packed += size;
        if (file.type === "chunk" && file.isEntry) {
          main = `main script ${file.fileName}: ${kB(bytes.length)} raw, ${kB(size)} brotli; `;
        }
      }
      const chunks = Object.values(bundle).flatMap((f) => (f.type === "chunk" ? [f] : []));
      const page = chunks.find((c) => firstPage.test(c.facadeModuleId ?? ""));
      // A figure that silently dropped the page would look like a win.
      if (!page) this.error("the first route's page is no file of its own");
      const first = new Set<string>();
      const visit = (fileName: string) => {
        if (first.has(fileName)) return;
        first.add(fileName);
        const chunk = bundle[fileName];
        if (chunk?.type === "chunk") chunk.imports.forEach(visit);
      };
      for (const chunk of [...chunks.filter((c) => c.isEntry), page]) visit(chunk.fileName);
      const firstPacked = [...first].reduce((sum, f) => sum + (packedSize.get(f) ?? 0), 0);
      const firstFrame = `first frame's scripts: ${first.size} files, ${kB(firstPacked)} brotli; `;
      const files = Object.keys(bundle).length;
      summary = `${main}${firstFrame}all ${files} files: ${kB(raw)} raw, ${kB(packed)} brotli each`;
    },
    closeBundle() {
      // After Vite's own file list, so the totals are the last thing the build says.
      if (summary) console.log(summary);
    },
  };
}

/**
 * The pages are written against React's API and run on preact/compat: a tenth of react-dom's
 * weight, which is most of what the first frame has to fetch, parse and compile.
 */
export const reactOnPreact = [
  { find: /^react-dom\/client$/, replacement: "preact/compat/client" },
  { find: /^react-dom\/test-utils$/, replacement: "preact/test-utils" },
  { find: /^react-dom$/, replacement: "preact/compat" },
  { find: /^react\/jsx-runtime$/, replacement: "preact/jsx-runtime" },
  { find: /^react\/jsx-dev-runtime$/, replacement: "preact/jsx-runtime" },
  { find: /^react$/, replacement: "preact/compat" },
];

const shellBridge = /[\\/]web[\\/]shell[\\/]/;
const engineEdge = /[\\/](web[\\/]foundation[\\/](api|replies|records|decode)\.ts|valibot[\\/])/;
const chatModules = /[\\/]web[\\/]foundation[\\/]chat[\\/]/;
const tradeModules = /[\\/]web[\\/]trade[\\/]/;

/**
 * Fewer, larger files: each one costs the program's scheme a request. The main script keeps exactly
 * what the first frame imports (the groups alone would otherwise split its modules that pages also
 * use into chunks of their own); the bridge to the shell, loaded only inside the program, is one
 * file; and what two or more lazily loaded parts share is one file rather than a dozen of a few
 * hundred bytes each. The chat's modules are a file of their own: the positions window shares the
 * UI kit with the pages but has no use for the chat, whose store restores the stored conversation
 * as it loads. What the Trade desk shares with the positions window (paper-account math, position
 * lines) is a file of their own too: the first frame has no use for it. The engine edge (requests,
 * replies, records and their decoders) is one file: the frame loads it on its first read, after
 * its first paint, and every page imports it, so the main script stays as small as the frame is.
 */
const chunkGroups = [
  { name: "index", tags: ["$initial" as const], priority: 3 },
  { name: "shell", test: shellBridge, priority: 2 },
  { name: "engine", test: engineEdge, priority: 2 },
  { name: "chat", test: chatModules, minShareCount: 2, priority: 1 },
  { name: "trade", test: tradeModules, minShareCount: 2, priority: 1 },
  { name: "shared", test: (id: string) => !shellBridge.test(id), minShareCount: 2, priority: 0 },
];

// The page is served by the shell from its own URL scheme, so every reference is relative.
export default defineConfig({
  root: "web",
  base: "./",
  resolve: { alias: reactOnPreact },
  plugins: [react(), reportBrotliSizes()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2022",
    reportCompressedSize: false,
    // A lazily loaded file's imports are fetched once it arrives, not ahead of it from links the
    // page adds: adding those links and taking their replies cost the first frame more than the
    // early start saves (chromium paints it 12-16 ms sooner without them; the program is alike).
    modulePreload: false,
    rolldownOptions: {
      output: {
        // A group takes the modules it names, not what they import besides: a helper the chat's
        // cards share with the first page would otherwise go into the chat's file, and the first
        // page would wait for the whole chat.
        codeSplitting: { groups: chunkGroups, includeDependenciesRecursively: false },
      },
    },
  },
  server: { port: 5273, strictPort: true },
});
