import { memo, useEffect, useMemo, useRef, type ReactNode } from "react";
import { colors, fonts, radii } from "../foundation/theme";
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
  switch (block.kind) {
    case "hr":
      return <div style={{ height: 1, background: colors.line, margin: "2px 0" }} />;
    case "h": {
      const style = {
        fontSize: block.level <= 2 ? 14.5 : 13,
        fontWeight: 600,
        color: colors.text1,
        marginTop: first ? 0 : 4,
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
      const style = { paddingLeft: block.kind === "ul" ? 18 : 20, lineHeight: 1.7 };
      return block.kind === "ul" ? <ul style={style}>{items}</ul> : <ol style={style}>{items}</ol>;
    }
    case "table":
      return <MarkdownTable head={block.head} rows={block.rows} />;
    case "quote":
      return (
        <div
          style={{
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
      return <div style={{ lineHeight: 1.75 }}>{renderInlineMarkdown(block.text)}</div>;
  }
});

/**
 * While an answer streams, only the text after its last blank line is parsed again; the
 * settled blocks keep their objects, so their elements are not rendered again either.
 */
export function MarkdownView({ text }: { text: string }) {
  const previous = useRef<MarkdownCache | null>(null);
  const parsed = useMemo(() => parseMarkdownIncremental(previous.current, text), [text]);
  useEffect(() => {
    previous.current = parsed;
  }, [parsed]);
  return (
    <div data-testid="chat.markdown" style={{ display: "flex", flexDirection: "column", gap: 8 }}>
      {parsed.blocks.map((block, i) => (
        <Block key={i} block={block} first={i === 0} />
      ))}
    </div>
  );
}
