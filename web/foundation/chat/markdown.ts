/** Line-based Markdown: no nesting, no HTML, no links. Text stays text. */
export type MarkdownBlock =
  | { kind: "hr" }
  | { kind: "h"; level: number; text: string }
  | { kind: "table"; head: string[]; rows: string[][] }
  | { kind: "quote"; text: string }
  | { kind: "ul"; items: string[] }
  /** `numbers`: each item's number as the source wrote it. */
  | { kind: "ol"; items: string[]; numbers: number[] }
  /** A fenced block: its lines as written, never read as Markdown. */
  | { kind: "code"; text: string }
  | { kind: "p"; text: string };

const blank = /^\s*$/;
const rule = /^\s*(?:---|\*\*\*)\s*$/;
const heading = /^(#{1,6})\s/;
const tableRow = /^\s*\|.*\|\s*$/;
const divider = /^[\s:|-]*-[\s:|-]*$/;
const quote = /^\s*>/;
const bullet = /^\s*[-*+]\s+/;
const numbered = /^\s*(\d+)[.)]\s+/;
/** Up to three spaces, then three or more back-quotes (no back-quote after them) or tildes. */
const fenceOpen = /^( {0,3})(`{3,}(?=[^`]*$)|~{3,})/;
// Lines that end a paragraph; a quote only counts from the very first column here.
const paragraphEnd = /^(?:\s*$|#{1,6}\s|>|\s*(?:[-*+]|\d+[.)])\s|\s*\|.*\|)/;

export interface Fence {
  indent: number;
  marker: string;
}

function openingFence(line: string): Fence | null {
  const m = fenceOpen.exec(line);
  return m ? { indent: m[1]!.length, marker: m[2]! } : null;
}

/** The same character, at least as many of it, and nothing but white space after it. */
function closesFence(line: string, fence: Fence): boolean {
  const m = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
  return m !== null && m[1]![0] === fence.marker[0] && m[1]!.length >= fence.marker.length;
}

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
    const fence = openingFence(line);
    if (blank.test(line)) {
      i++;
    } else if (fence) {
      // An unclosed fence runs to the end of the text, as it does while an answer streams.
      const body: string[] = [];
      const indent = new RegExp(`^ {0,${fence.indent}}`);
      for (i++; i < lines.length && !closesFence(lines[i]!, fence); i++) {
        body.push(lines[i]!.replace(indent, ""));
      }
      i++;
      blocks.push({ kind: "code", text: body.join("\n") });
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
      const items: string[] = [];
      const numbers: number[] = [];
      for (let m = numbered.exec(line); m; m = i < lines.length ? numbered.exec(lines[i]!) : null) {
        numbers.push(Number(m[1]));
        items.push(lines[i++]!.slice(m[0].length));
      }
      blocks.push({ kind: "ol", items, numbers });
    } else {
      const parts = [line];
      i++;
      const ends = (l: string) => paragraphEnd.test(l) || rule.test(l) || openingFence(l) !== null;
      while (i < lines.length && !ends(lines[i]!)) parts.push(lines[i++]!);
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

/** Settled blocks are kept in runs of this many, so that a run once full never changes. */
export const markdownChunkSize = 32;

export type MarkdownChunk = readonly MarkdownBlock[];
/** Up to `markdownChunkSize` runs; a group whose last run is full never changes. */
export type MarkdownGroup = readonly MarkdownChunk[];

/**
 * Parse state of a growing text. A block ends at a blank line outside a fence or at a closing
 * fence; the text up to the last such end is settled: parsed once, its blocks kept in full
 * runs, and full runs in full groups, that keep their objects. The state holds only the text
 * after the settled part, so a new piece costs its own lines and that open text, never the
 * text before it.
 */
export interface MarkdownCache {
  /** Characters taken in so far. */
  readonly length: number;
  /** The text after the settled part. */
  readonly open: string;
  /** End of the last complete line looked at, in `open`. */
  readonly scanned: number;
  /** The fence open at `scanned`, if any. */
  readonly fence: Fence | null;
  readonly groups: readonly MarkdownGroup[];
  /** Blocks of the open text: the ones a new piece can still change. */
  readonly tail: readonly MarkdownBlock[];
}

export const emptyMarkdown: MarkdownCache = {
  length: 0,
  open: "",
  scanned: 0,
  fence: null,
  groups: [],
  tail: [],
};

const full = <T>(run: readonly T[] | undefined) => run?.length === markdownChunkSize;

/** Copies only the last group and its last run: what is full stays the same object. */
function appendBlocks(
  groups: readonly MarkdownGroup[],
  blocks: readonly MarkdownBlock[],
): readonly MarkdownGroup[] {
  if (!blocks.length) return groups;
  const out = groups.slice();
  const lastGroup = out.at(-1);
  let group: MarkdownChunk[] =
    lastGroup && !(full(lastGroup) && full(lastGroup.at(-1))) ? [...out.pop()!] : [];
  let chunk: MarkdownBlock[] = group.length && !full(group.at(-1)) ? [...group.pop()!] : [];
  for (const block of blocks) {
    if (full(chunk)) {
      group.push(chunk);
      chunk = [];
      if (full(group)) {
        out.push(group);
        group = [];
      }
    }
    chunk.push(block);
  }
  group.push(chunk);
  out.push(group);
  return out;
}

/** The state after `piece` is added at the end of the text `prev` was made from. */
export function appendMarkdown(prev: MarkdownCache, piece: string): MarkdownCache {
  if (!piece) return prev;
  const text = prev.open + piece;
  let { scanned, fence } = prev;
  let settled = 0;
  for (let nl = text.indexOf("\n", scanned); nl >= 0; nl = text.indexOf("\n", scanned)) {
    const line = text.slice(scanned, nl);
    scanned = nl + 1;
    if (fence) {
      if (closesFence(line, fence)) {
        fence = null;
        settled = scanned;
      }
    } else if (blank.test(line)) {
      settled = scanned;
    } else {
      fence = openingFence(line);
    }
  }
  const open = settled ? text.slice(settled) : text;
  return {
    length: prev.length + piece.length,
    open,
    scanned: scanned - settled,
    fence,
    groups: settled
      ? appendBlocks(prev.groups, parseMarkdownBlocks(text.slice(0, settled)))
      : prev.groups,
    tail: parseMarkdownBlocks(open),
  };
}

/** Every block of a parse state, in order. */
export const markdownBlocks = (cache: MarkdownCache): MarkdownBlock[] => [
  ...cache.groups.flat(2),
  ...cache.tail,
];
