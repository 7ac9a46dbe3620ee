import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  appendMarkdown,
  emptyMarkdown,
  markdownChunkSize,
  splitInlineMarkdown,
  type MarkdownBlock,
  type MarkdownCache,
  type MarkdownChunk,
} from "./markdown";
import { continues, sourceText, type TextSource } from "./streamText";

/** Bold and code spans as elements; the text itself is never read as markup. */
export function renderInlineMarkdown(text: string): ReactNode[] {
  return splitInlineMarkdown(text).map((piece, i) => {
    if (piece.kind === "bold") {
      return (
        <strong key={i} className="md-strong">
          {piece.text}
        </strong>
      );
    }
    if (piece.kind === "code") {
      return (
        <code key={i} className="md-code">
          {piece.text}
        </code>
      );
    }
    return piece.text;
  });
}

function MarkdownTable({ head, rows }: { head: string[]; rows: string[][] }) {
  return (
    <div className="md-table-box">
      <table className="md-table">
        <thead>
          <tr>
            {head.map((h, i) => (
              <th key={i}>{renderInlineMarkdown(h)}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, r) => (
            <tr key={r}>
              {head.map((_, c) => (
                <td key={c}>{renderInlineMarkdown(row[c] ?? "")}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

interface BlockProps {
  block: MarkdownBlock;
  first: boolean;
  /** Drawn right after the block's last character: the streaming cursor. */
  trailing?: ReactNode;
}

/**
 * Blocks are styled by class, not by style objects: thousands of them are drawn while a long
 * answer streams, and a class costs neither a property set per element nor a style of its own
 * to match. Block flow with margins rather than a flex gap: a growing last block then re-lays
 * out only itself, not every block above it.
 */
const Block = memo(function Block({ block, first, trailing }: BlockProps) {
  const place = first ? " md-first" : "";
  switch (block.kind) {
    case "hr":
      return (
        <>
          <div className={`md-hr${place}`} />
          {trailing}
        </>
      );
    case "h":
      return (
        <div className={`md-h${block.level <= 2 ? " md-h-major" : ""}${place}`}>
          {renderInlineMarkdown(block.text)}
          {trailing}
        </div>
      );
    case "ul":
    case "ol": {
      const last = block.items.length - 1;
      const items = block.items.map((item, i) => (
        <li key={i} value={block.kind === "ol" ? block.numbers[i] : undefined}>
          {renderInlineMarkdown(item)}
          {i === last && trailing}
        </li>
      ));
      return block.kind === "ul" ? (
        <ul className={`md-ul${place}`}>{items}</ul>
      ) : (
        <ol className={`md-ol${place}`}>{items}</ol>
      );
    }
    case "code":
      return (
        <pre className={`md-pre${place}`}>
          <code>{block.text}</code>
          {trailing}
        </pre>
      );
    case "table":
      return (
        <div className={`md-block${place}`}>
          <MarkdownTable head={block.head} rows={block.rows} />
          {trailing}
        </div>
      );
    case "quote":
      return (
        <div className={`md-quote${place}`}>
          {renderInlineMarkdown(block.text)}
          {trailing}
        </div>
      );
    case "p":
      return (
        <div className={`md-p${place}`}>
          {renderInlineMarkdown(block.text)}
          {trailing}
        </div>
      );
  }
});

interface ChunkProps {
  blocks: readonly MarkdownBlock[];
  offset: number;
  /** Drawn after the last block, inside it. */
  trailing?: ReactNode;
}

/**
 * A run of settled blocks. Out of sight, a run is neither laid out nor painted: a long answer
 * then costs each frame what is on screen. It keeps the size it last had on screen, so the
 * list's height does not change. The run being filled is drawn in its place from its first
 * block on, so that its blocks keep their elements when it fills; a full run never renders
 * again.
 */
const Chunk = memo(function Chunk({ blocks, offset, trailing }: ChunkProps) {
  const last = blocks.length - 1;
  return (
    <div className="md-run">
      {blocks.map((block, i) => (
        <Block
          key={i}
          block={block}
          first={offset + i === 0}
          trailing={i === last ? trailing : undefined}
        />
      ))}
    </div>
  );
});

interface GroupProps {
  chunks: readonly MarkdownChunk[];
  offset: number;
  trailing?: ReactNode;
}

/**
 * Runs in a wrapper of their own, so that a long answer hands its parent a few dozen children,
 * not one per run. The group keeps its element when it fills up.
 */
const Group = memo(function Group({ chunks, offset, trailing }: GroupProps) {
  const last = chunks.length - 1;
  return (
    <div className="md-group">
      {chunks.map((blocks, i) => (
        <Chunk
          key={i}
          blocks={blocks}
          offset={offset + i * markdownChunkSize}
          trailing={i === last ? trailing : undefined}
        />
      ))}
    </div>
  );
});

const groupSize = markdownChunkSize * markdownChunkSize;

/**
 * At most this much new text is drawn in one frame; the rest follows in the next frames. Pieces
 * can come faster than frames (a page busy with them draws a frame only now and then), and one
 * frame that took everything since the last would block the page for as long as its layout.
 * Dense text (tables, lists, code) makes about a thousand boxes of 4 KB, whose layout alone
 * comes near the longest a task should take; half of that leaves room for the rest of a frame.
 */
export const markdownFrameBudget = 2048;

/** The text from `from` on, at most a frame's worth, never ending inside a surrogate pair. */
function nextStretch(text: TextSource, from: number): string {
  let to = from + markdownFrameBudget;
  if (to < text.length) {
    const last = sourceText(text, to - 1, to).charCodeAt(0);
    if (last >= 0xd800 && last <= 0xdbff) to -= 1;
  }
  return sourceText(text, from, to);
}

interface Parsed {
  source: TextSource;
  cache: MarkdownCache;
  /** The frame count it was drawn at. */
  frame: number;
}

/**
 * The parse state of `text`, continued from `prev` when `text` only added to its text. Text
 * that comes while earlier text still waits for its frame waits its turn: only the view's
 * next frame takes the next part, so that pieces arriving in the same frame as that one do
 * not make it draw twice its share.
 */
function follow(prev: Parsed | null, text: TextSource, growing: boolean, frame: number): Parsed {
  const fresh = () => ({
    source: text,
    cache: appendMarkdown(emptyMarkdown, nextStretch(text, 0)),
    frame,
  });
  if (!prev) return fresh();
  if (prev.source !== text) {
    const extends_ =
      growing && typeof text === "string" && typeof prev.source === "string"
        ? text.length >= prev.source.length
        : continues(prev.source, text);
    if (!extends_) return fresh();
  }
  const waiting = prev.cache.length < prev.source.length && prev.frame === frame;
  return {
    source: text,
    cache: waiting ? prev.cache : appendMarkdown(prev.cache, nextStretch(text, prev.cache.length)),
    frame,
  };
}

export interface MarkdownViewProps {
  /** The text, or the pieces of an answer that is still arriving. */
  text: TextSource;
  /** The text is still arriving and only ever grows at its end. */
  growing?: boolean;
  /** Drawn right after the last character, inside the last block: the streaming cursor. */
  trailing?: ReactNode;
}

/**
 * While an answer streams, each piece is scanned once and only the text after the last
 * settled block is parsed again. Settled blocks keep their objects and are drawn in full runs
 * and groups that never render again, so a piece costs the same at the end of a long answer
 * as at its start.
 */
export function MarkdownView({ text, growing = false, trailing }: MarkdownViewProps) {
  const previous = useRef<Parsed | null>(null);
  /** Counts the frames that drew text left over from earlier ones: each takes the next part. */
  const [frame, setFrame] = useState(0);
  const parsed = useMemo(
    () => follow(previous.current, text, growing, frame),
    [text, growing, frame],
  );
  const behind = parsed.cache.length < text.length;
  useEffect(() => {
    previous.current = parsed;
    if (!behind) return;
    const id = requestAnimationFrame(() => setFrame((n) => n + 1));
    return () => cancelAnimationFrame(id);
  }, [parsed, behind]);
  const { groups, tail } = parsed.cache;
  const lastGroup = groups.at(-1) ?? [];
  const settled = groups.length
    ? (groups.length - 1) * groupSize +
      (lastGroup.length - 1) * markdownChunkSize +
      lastGroup.at(-1)!.length
    : 0;
  const last = tail.length - 1;
  // The cursor goes into the last block: one of the open text when there is one, else the
  // last settled one.
  const settledTrailing = last < 0 ? trailing : undefined;
  return (
    <div data-testid="chat.markdown">
      {groups.map((chunks, i) => (
        <Group
          key={i}
          chunks={chunks}
          offset={i * groupSize}
          trailing={i === groups.length - 1 ? settledTrailing : undefined}
        />
      ))}
      {tail.map((block, i) => (
        <Block
          key={settled + i}
          block={block}
          first={settled + i === 0}
          trailing={i === last ? trailing : undefined}
        />
      ))}
      {groups.length === 0 && last < 0 && trailing}
    </div>
  );
}
