import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { colors, fonts, radii } from "../theme";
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
        <strong key={i} style={{ fontWeight: 600, color: colors.text1 }}>
          {piece.text}
        </strong>
      );
    }
    if (piece.kind === "code") {
      return (
        <code
          key={i}
          style={{
            fontFamily: fonts.mono,
            fontSize: "0.92em",
            padding: "1px 4px",
            borderRadius: 4,
            background: colors.block,
            color: colors.text2,
          }}
        >
          {piece.text}
        </code>
      );
    }
    return piece.text;
  });
}

const cell = { padding: "6px 10px", textAlign: "left", verticalAlign: "top" } as const;

function MarkdownTable({ head, rows }: { head: string[]; rows: string[][] }) {
  return (
    <div style={{ overflowX: "auto" }}>
      <table
        style={{
          borderCollapse: "separate",
          borderSpacing: 0,
          fontSize: 12,
          lineHeight: 1.6,
          background: colors.card,
          border: `1px solid ${colors.line}`,
          borderRadius: radii.btn,
          overflow: "hidden",
        }}
      >
        <thead>
          <tr>
            {head.map((h, i) => (
              <th
                key={i}
                style={{
                  ...cell,
                  fontWeight: 600,
                  color: colors.text3,
                  background: colors.block,
                  whiteSpace: "nowrap",
                }}
              >
                {renderInlineMarkdown(h)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, r) => (
            <tr key={r}>
              {head.map((_, c) => (
                <td
                  key={c}
                  style={{
                    ...cell,
                    color: colors.text2,
                    borderBottom: r < rows.length - 1 ? `1px solid ${colors.line}` : "none",
                  }}
                >
                  {renderInlineMarkdown(row[c] ?? "")}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

const codeBlock = {
  margin: 0,
  padding: "8px 10px",
  overflowX: "auto",
  whiteSpace: "pre",
  fontFamily: fonts.mono,
  fontSize: 12,
  lineHeight: 1.6,
  color: colors.text2,
  background: colors.block,
  border: `1px solid ${colors.line}`,
  borderRadius: radii.btn,
} as const;

interface BlockProps {
  block: MarkdownBlock;
  first: boolean;
  /** Drawn right after the block's last character: the streaming cursor. */
  trailing?: ReactNode;
}

const Block = memo(function Block({ block, first, trailing }: BlockProps) {
  // Block flow with margins rather than a flex gap: a growing last block then re-lays out
  // only itself, not every block above it.
  const gap = first ? 0 : 8;
  switch (block.kind) {
    case "hr":
      return (
        <>
          <div style={{ height: 1, background: colors.line, margin: `${gap + 2}px 0 2px` }} />
          {trailing}
        </>
      );
    case "h": {
      const style = {
        fontSize: block.level <= 2 ? 14.5 : 13,
        fontWeight: 600,
        color: colors.text1,
        marginTop: first ? 0 : gap + 4,
      };
      return (
        <div style={style}>
          {renderInlineMarkdown(block.text)}
          {trailing}
        </div>
      );
    }
    case "ul":
    case "ol": {
      const last = block.items.length - 1;
      const items = block.items.map((item, i) => (
        <li
          key={i}
          value={block.kind === "ol" ? block.numbers[i] : undefined}
          style={{ listStyle: block.kind === "ul" ? "disc" : "decimal", marginTop: i ? 3 : 0 }}
        >
          {renderInlineMarkdown(item)}
          {i === last && trailing}
        </li>
      ));
      const style = { paddingLeft: block.kind === "ul" ? 18 : 20, lineHeight: 1.7, marginTop: gap };
      return block.kind === "ul" ? <ul style={style}>{items}</ul> : <ol style={style}>{items}</ol>;
    }
    case "code":
      return (
        <pre style={{ ...codeBlock, marginTop: gap }}>
          <code>{block.text}</code>
          {trailing}
        </pre>
      );
    case "table":
      return (
        <div style={{ marginTop: gap }}>
          <MarkdownTable head={block.head} rows={block.rows} />
          {trailing}
        </div>
      );
    case "quote":
      return (
        <div
          style={{
            marginTop: gap,
            borderLeft: `2px solid ${colors.lineStrong}`,
            paddingLeft: 10,
            color: colors.text3,
            lineHeight: 1.7,
          }}
        >
          {renderInlineMarkdown(block.text)}
          {trailing}
        </div>
      );
    case "p":
      return (
        <div style={{ lineHeight: 1.75, marginTop: gap }}>
          {renderInlineMarkdown(block.text)}
          {trailing}
        </div>
      );
  }
});

interface ChunkProps {
  blocks: readonly MarkdownBlock[];
  offset: number;
}

/**
 * Out of sight, a run is neither laid out nor painted: a long answer then costs each frame what
 * is on screen. It keeps the size it last had on screen, so the list's height does not change.
 */
const settledRun = { contentVisibility: "auto", containIntrinsicSize: "auto 600px" } as const;

/** A full run of settled blocks: it never renders again. */
const Chunk = memo(function Chunk({ blocks, offset }: ChunkProps) {
  return (
    <div style={settledRun}>
      {blocks.map((block, i) => (
        <Block key={i} block={block} first={offset + i === 0} />
      ))}
    </div>
  );
});

interface GroupProps {
  chunks: readonly MarkdownChunk[];
  offset: number;
}

/**
 * Full runs in a wrapper of their own, so that a long answer hands its parent a few dozen
 * children, not one per run. The group keeps its element when it fills up.
 */
const Group = memo(function Group({ chunks, offset }: GroupProps) {
  return (
    <div>
      {chunks.map((blocks, i) => (
        <Chunk key={i} blocks={blocks} offset={offset + i * markdownChunkSize} />
      ))}
    </div>
  );
});

const groupSize = markdownChunkSize * markdownChunkSize;

/**
 * At most this much new text is drawn in one frame; the rest follows in the next frames. Pieces
 * can come faster than frames (a page busy with them draws a frame only now and then), and one
 * frame that took everything since the last would block the page for as long as its layout.
 */
export const markdownFrameBudget = 4096;

/** The text from `from` on, at most a frame's worth, never ending inside a surrogate pair. */
function nextStretch(text: TextSource, from: number): string {
  let to = from + markdownFrameBudget;
  if (to < text.length) {
    const last = sourceText(text, to - 1, to).charCodeAt(0);
    if (last >= 0xd800 && last <= 0xdbff) to -= 1;
  }
  return sourceText(text, from, to);
}

/** The parse state of `text`, continued from `prev` when `text` only added to its text. */
function follow(
  prev: { source: TextSource; cache: MarkdownCache } | null,
  text: TextSource,
  growing: boolean,
): MarkdownCache {
  const fresh = () => appendMarkdown(emptyMarkdown, nextStretch(text, 0));
  if (!prev) return fresh();
  if (prev.source !== text) {
    const extends_ =
      growing && typeof text === "string" && typeof prev.source === "string"
        ? text.length >= prev.source.length
        : continues(prev.source, text);
    if (!extends_) return fresh();
  }
  return appendMarkdown(prev.cache, nextStretch(text, prev.cache.length));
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
  const previous = useRef<{ source: TextSource; cache: MarkdownCache } | null>(null);
  /** Counts the frames that drew text left over from earlier ones: each takes the next part. */
  const [frame, setFrame] = useState(0);
  const parsed = useMemo(
    () => ({ source: text, cache: follow(previous.current, text, growing) }),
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
  // The last run, while not full, is drawn with the blocks after it, each keyed by its place,
  // so that a block keeps its element when it settles.
  const lastGroup = groups.at(-1) ?? [];
  const lastRun = lastGroup.at(-1);
  const open = lastRun && lastRun.length < markdownChunkSize ? lastRun : [];
  const shown = open.length ? [...groups.slice(0, -1), lastGroup.slice(0, -1)] : groups;
  const loose = open.length ? [...open, ...tail] : tail;
  const settledCount = groups.length
    ? (groups.length - 1) * groupSize + (lastGroup.length - 1) * markdownChunkSize + lastRun!.length
    : 0;
  const offset = settledCount - open.length;
  const last = loose.length - 1;
  return (
    <div data-testid="chat.markdown">
      {shown.map(
        (chunks, i) =>
          chunks.length > 0 && <Group key={`g${i}`} chunks={chunks} offset={i * groupSize} />,
      )}
      {loose.map((block, i) => (
        <Block
          key={offset + i}
          block={block}
          first={offset + i === 0}
          trailing={i === last ? trailing : undefined}
        />
      ))}
      {loose.length === 0 && trailing}
    </div>
  );
}
