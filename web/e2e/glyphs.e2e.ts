import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";

// The pages draw symbols (⧉ 监控窗, ⌖ 置顶, 📌, ✚ 画线 …) as text. Neither the program nor a
// browser ships fonts: a symbol that no font of the page's stack covers is left to whatever the
// machine happens to have, and on a plain Debian machine that is an empty box.

const webDir = resolve(import.meta.dirname, "..");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return e.name === "e2e" || e.name === "bench" ? [] : sourceFiles(path);
    return /\.(tsx?|css|html)$/.test(e.name) && !/\.test\.tsx?$/.test(e.name) ? [path] : [];
  });
}

// Chinese text comes from the CJK font the scripts install; what is left are the symbols.
const plainText =
  /[\u0000-\u007f\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef\ufe00-\ufe0f\u200b-\u200d]/u;

function usedSymbols(): Map<string, string> {
  const found = new Map<string, string>();
  for (const file of sourceFiles(webDir)) {
    for (const ch of readFileSync(file, "utf8")) {
      if (!plainText.test(ch) && !found.has(ch)) found.set(ch, file.slice(webDir.length + 1));
    }
  }
  return found;
}

/** The families of the page's body font stack, generic names resolved as fontconfig does. */
function bodyFamilies(): string[] {
  const css = readFileSync(join(webDir, "styles.css"), "utf8");
  const stack = /\bbody\s*\{[^}]*?font-family:\s*([^;]+);/.exec(css)?.[1] ?? "";
  return stack
    .split(",")
    .map((f) => f.trim().replace(/^["']|["']$/g, ""))
    .map((f) =>
      /^(sans-serif|serif|monospace|system-ui)$/.test(f)
        ? execFileSync("fc-match", ["-f", "%{family[0]}", f === "system-ui" ? "sans-serif" : f], {
            encoding: "utf8",
          })
        : f,
    );
}

/** The code points one installed family covers, from fontconfig's charsets of its faces. */
function coverage(family: string): (cp: number) => boolean {
  const out = execFileSync("fc-list", ["-f", "%{charset}\n", family], { encoding: "utf8" });
  const ranges = out
    .split(/\s+/)
    .filter(Boolean)
    .map((r) => r.split("-").map((h) => parseInt(h, 16)))
    .map(([from, to]) => [from!, to ?? from!] as const);
  return (cp) => ranges.some(([from, to]) => cp >= from && cp <= to);
}

describe("symbol glyphs", () => {
  it("finds the symbols the pages use", () => {
    const symbols = usedSymbols();
    for (const ch of ["⧉", "⌖", "📌", "✚", "▦"]) expect(symbols.has(ch)).toBe(true);
  });

  it("covers every symbol the pages use with a font named in the style sheet", () => {
    const named = bodyFamilies().map(coverage);
    const missing = [...usedSymbols()]
      .filter(([ch]) => !named.some((covers) => covers(ch.codePointAt(0)!)))
      .map(([ch, file]) => `${ch} U+${ch.codePointAt(0)!.toString(16).toUpperCase()} (${file})`);
    expect(missing).toEqual([]);
  });
});
