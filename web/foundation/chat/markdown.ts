/** Line-based Markdown: no nesting, no HTML, no links. Text stays text. */
export type MarkdownBlock =
  | { kind: "hr" }
  | { kind: "h"; level: number; text: string }
  | { kind: "table"; head: string[]; rows: string[][] }
  | { kind: "quote"; text: string }
  | { kind: "ul"; items: string[] }
  | { kind: "ol"; items: string[] }
  | { kind: "p"; text: string };

const blank = /^\s*$/;
const rule = /^\s*(?:---|\*\*\*)\s*$/;
const heading = /^(#{1,6})\s/;
const tableRow = /^\s*\|.*\|\s*$/;
const divider = /^[\s:|-]*-[\s:|-]*$/;
const quote = /^\s*>/;
const bullet = /^\s*[-*+]\s+/;
const numbered = /^\s*\d+[.)]\s+/;
// Lines that end a paragraph; a quote only counts from the very first column here.
const paragraphEnd = /^(?:\s*$|#{1,6}\s|>|\s*(?:[-*+]|\d+[.)])\s|\s*\|.*\|)/;

export function tableCells(line: string): string[] {
  let row = line.trim();
  if (row.startsWith("|")) row = row.slice(1);
  if (row.endsWith("|")) row = row.slice(0, -1);
  return row.split(/(?<!\\)\|/).map((cell) => cell.trim().replaceAll("\\|", "|"));
}

export function parseMarkdownBlocks(text: string): MarkdownBlock[] {
  const lines = text.replace(/\r\n/g, "\n").split("\n");
  const blocks: MarkdownBlock[] = [];
  let i = 0;
  /** Consecutive lines matching `marker`, each without it. */
  const run = (marker: RegExp, strip: RegExp): string[] => {
    const out: string[] = [];
    while (i < lines.length && marker.test(lines[i]!)) out.push(lines[i++]!.replace(strip, ""));
    return out;
  };
  while (i < lines.length) {
    const line = lines[i]!;
    const next = lines[i + 1];
    const h = heading.exec(line);
    if (blank.test(line)) {
      i++;
    } else if (rule.test(line)) {
      blocks.push({ kind: "hr" });
      i++;
    } else if (h) {
      blocks.push({ kind: "h", level: h[1]!.length, text: line.slice(h[1]!.length).trim() });
      i++;
    } else if (tableRow.test(line) && next !== undefined && divider.test(next)) {
      const head = tableCells(line);
      i += 2;
      const rows: string[][] = [];
      while (i < lines.length && tableRow.test(lines[i]!)) rows.push(tableCells(lines[i++]!));
      blocks.push({ kind: "table", head, rows });
    } else if (quote.test(line)) {
      blocks.push({ kind: "quote", text: run(quote, /^\s*> ?/).join(" ") });
    } else if (bullet.test(line)) {
      blocks.push({ kind: "ul", items: run(bullet, bullet) });
    } else if (numbered.test(line)) {
      blocks.push({ kind: "ol", items: run(numbered, numbered) });
    } else {
      const parts = [line];
      i++;
      while (i < lines.length && !paragraphEnd.test(lines[i]!) && !rule.test(lines[i]!)) {
        parts.push(lines[i++]!);
      }
      blocks.push({ kind: "p", text: parts.join(" ") });
    }
  }
  return blocks;
}

export type InlinePiece = { kind: "text" | "bold" | "code"; text: string };

const inlineMark = /\*\*[^*]+\*\*|`[^`]+`/g;

function classify(piece: string): InlinePiece {
  if (piece.length > 4 && piece.startsWith("**") && piece.endsWith("**")) {
    return { kind: "bold", text: piece.slice(2, -2) };
  }
  if (piece.length > 2 && piece.startsWith("`") && piece.endsWith("`")) {
    return { kind: "code", text: piece.slice(1, -1) };
  }
  return { kind: "text", text: piece };
}

/** Plain, bold and code pieces; unmatched stretches are classified by the same test. */
export function splitInlineMarkdown(text: string): InlinePiece[] {
  const pieces: InlinePiece[] = [];
  let at = 0;
  for (const m of text.matchAll(inlineMark)) {
    if (m.index > at) pieces.push(classify(text.slice(at, m.index)));
    pieces.push(classify(m[0]));
    at = m.index + m[0].length;
  }
  if (at < text.length) pieces.push(classify(text.slice(at)));
  return pieces;
}

/**
 * Parse state of a growing text. Everything up to the last blank line is parsed once and
 * keeps its block objects; each new piece re-parses only the text after that line. Every
 * block ends at a blank line, so the result equals a parse of the whole text.
 */
export interface MarkdownCache {
  readonly text: string;
  readonly stableText: string;
  readonly stable: readonly MarkdownBlock[];
  /** Blocks after the last blank line: the ones a new piece can still change. */
  readonly tail: readonly MarkdownBlock[];
  readonly blocks: readonly MarkdownBlock[];
}

const blankLineEnd = /\n[^\S\n]*\n/g;

export function parseMarkdownIncremental(prev: MarkdownCache | null, text: string): MarkdownCache {
  if (prev?.text === text) return prev;
  const base = prev && text.startsWith(prev.stableText) ? prev : null;
  let stableEnd = base ? base.stableText.length : 0;
  let stable = base ? base.stable : [];
  blankLineEnd.lastIndex = Math.max(0, stableEnd - 1);
  let end = -1;
  for (let m = blankLineEnd.exec(text); m; m = blankLineEnd.exec(text)) {
    end = m.index + m[0].length;
    blankLineEnd.lastIndex = end - 1;
  }
  if (end > stableEnd) {
    stable = stable.concat(parseMarkdownBlocks(text.slice(stableEnd, end)));
    stableEnd = end;
  }
  const tail = parseMarkdownBlocks(text.slice(stableEnd));
  return {
    text,
    stableText: text.slice(0, stableEnd),
    stable,
    tail,
    blocks: tail.length ? stable.concat(tail) : stable,
  };
}
