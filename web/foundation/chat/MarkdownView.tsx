import { memo, useEffect, useMemo, useRef, type ReactNode } from "react";
import { colors, fonts, radii } from "../theme";
import {
  parseMarkdownIncremental,
  splitInlineMarkdown,
  type MarkdownBlock,
  type MarkdownCache,
} from "./markdown";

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

const Block = memo(function Block({ block, first }: { block: MarkdownBlock; first: boolean }) {
  // Block flow with margins rather than a flex gap: a growing last block then re-lays out
  // only itself, not every block above it.
  const gap = first ? 0 : 8;
  switch (block.kind) {
    case "hr":
      return <div style={{ height: 1, background: colors.line, margin: `${gap + 2}px 0 2px` }} />;
    case "h": {
      const style = {
        fontSize: block.level <= 2 ? 14.5 : 13,
        fontWeight: 600,
        color: colors.text1,
        marginTop: first ? 0 : gap + 4,
      };
      return <div style={style}>{renderInlineMarkdown(block.text)}</div>;
    }
    case "ul":
    case "ol": {
      const items = block.items.map((item, i) => (
        <li
          key={i}
          style={{ listStyle: block.kind === "ul" ? "disc" : "decimal", marginTop: i ? 3 : 0 }}
        >
          {renderInlineMarkdown(item)}
        </li>
      ));
      const style = { paddingLeft: block.kind === "ul" ? 18 : 20, lineHeight: 1.7, marginTop: gap };
      return block.kind === "ul" ? <ul style={style}>{items}</ul> : <ol style={style}>{items}</ol>;
    }
    case "table":
      return (
        <div style={{ marginTop: gap }}>
          <MarkdownTable head={block.head} rows={block.rows} />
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
        </div>
      );
    case "p":
      return (
        <div style={{ lineHeight: 1.75, marginTop: gap }}>{renderInlineMarkdown(block.text)}</div>
      );
  }
});

const BlockRun = memo(function BlockRun({
  blocks,
  offset,
}: {
  blocks: readonly MarkdownBlock[];
  offset: number;
}) {
  return blocks.map((block, i) => <Block key={i} block={block} first={offset + i === 0} />);
});

/**
 * While an answer streams, only the text after its last blank line is parsed again; the
 * settled blocks keep their objects and are drawn by a run of their own, so a new piece
 * re-renders only the blocks it can still change.
 */
export function MarkdownView({ text }: { text: string }) {
  const previous = useRef<MarkdownCache | null>(null);
  const parsed = useMemo(() => parseMarkdownIncremental(previous.current, text), [text]);
  useEffect(() => {
    previous.current = parsed;
  }, [parsed]);
  return (
    <div data-testid="chat.markdown">
      <BlockRun blocks={parsed.stable} offset={0} />
      <BlockRun blocks={parsed.tail} offset={parsed.stable.length} />
    </div>
  );
}
