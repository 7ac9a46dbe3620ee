import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type Ref,
} from "react";

import { api } from "../api";
import { getApiErrors } from "../connection";
import { pushEscapeHandler } from "../escape";
import { askAiLink } from "../links";
import { palette } from "../palette";
import { getRecentSymbols } from "../recentSymbols";
import { navigate } from "../router";
import { colors } from "../theme";
import { isComposing } from "./modal";
import { PaletteFrame } from "./PaletteFrame";
import {
  buildPaletteEntries,
  paletteGroups,
  paletteSignalLimit,
  paletteSourcesFailing,
  type PaletteEntry,
  type PaletteSources,
} from "./paletteEntries";

const focusDelayMs = 20;

const noSources: PaletteSources = { meta: null, signals: null, chains: null, digest: null };

export function CommandPalette() {
  const open = palette.useOpen();
  const [query, setQuery] = useState("");
  const [sources, setSources] = useState(noSources);
  const [loading, setLoading] = useState(false);
  const [active, setActive] = useState(0);
  const fieldRef = useRef<HTMLInputElement>(null);
  const activeRef = useRef<HTMLDivElement>(null);

  // Symbols are wanted at the very first opening, before its own requests come back. Answered
  // after an opening's, this read is the older one: the opening's symbols stay.
  useEffect(() => {
    void api.meta().then((meta) => setSources((s) => (s.meta ? s : { ...s, meta })));
  }, []);

  // Before paint, so that an opened palette is never seen with the last opening's state.
  useLayoutEffect(() => {
    if (!open) return;
    setQuery("");
    setActive(0);
    setLoading(true);
    let current = true;
    void Promise.all([
      api.signals(paletteSignalLimit),
      api.chains(),
      api.digest(),
      api.meta(),
    ]).then(([page, chains, digest, meta]) => {
      // A reply for an opening that has since closed belongs to nobody.
      if (!current || !palette.isOpen()) return;
      setSources({ signals: page.signals, chains: chains.chains, digest, meta });
      setLoading(false);
    });
    const focus = setTimeout(() => fieldRef.current?.focus(), focusDelayMs);
    const removeEscape = pushEscapeHandler(() => {
      palette.close();
      return true;
    });
    return () => {
      current = false;
      clearTimeout(focus);
      removeEscape();
    };
  }, [open]);

  const entries = useMemo(
    () => (open ? buildPaletteEntries(sources, query, getRecentSymbols(), Date.now() / 1000) : []),
    [open, sources, query],
  );
  const question = query.trim();
  const askRow = question !== "" && !loading;
  const rowCount = entries.length + (askRow ? 1 : 0);

  useEffect(() => {
    setActive((a) => Math.max(0, Math.min(a, rowCount - 1)));
  }, [rowCount]);

  useEffect(() => {
    activeRef.current?.scrollIntoView({ block: "nearest" });
  }, [active, open]);

  // The registry is consulted when loading ends and on every keystroke, not followed live.
  const incomplete = useMemo(
    () => !loading && paletteSourcesFailing(getApiErrors()),
    [loading, query],
  );

  if (!open) return null;

  const activate = (index: number) => {
    const entry = entries[index];
    if (entry) navigate(entry.to);
    else if (askRow && index === entries.length) navigate(askAiLink(question));
    else return;
    palette.close();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        if (rowCount > 0) setActive((a) => (a + 1) % rowCount);
        break;
      case "ArrowUp":
        event.preventDefault();
        if (rowCount > 0) setActive((a) => (a - 1 + rowCount) % rowCount);
        break;
      case "Enter":
        if (isComposing(event.nativeEvent)) return;
        event.preventDefault();
        activate(active);
        break;
      case "Escape":
        palette.close();
        break;
    }
  };

  const rowProps = (index: number) => ({
    index,
    active: index === active,
    rowRef: index === active ? activeRef : undefined,
    onHover: () => {
      if (index !== active) setActive(index);
    },
    onActivate: () => activate(index),
  });

  // Entries come in display order, so a row's number is its place in the list.
  const groups = paletteGroups
    .map((group) => ({
      group,
      rows: entries.flatMap((entry, index) => (entry.group === group ? [{ entry, index }] : [])),
    }))
    .filter((g) => g.rows.length > 0);

  return (
    <PaletteFrame
      testId="palette"
      role="dialog"
      loading={loading}
      box={{
        width: 580,
        maxWidth: "calc(100vw - 48px)",
        boxShadow: "0 28px 80px rgba(0,0,0,0.55), 0 2px 8px rgba(0,0,0,0.35)",
        overflow: "hidden",
      }}
    >
      <div
        style={{
          display: "flex",
          alignItems: "center",
          gap: 10,
          padding: "0 14px",
          height: 50,
          borderBottom: `1px solid ${colors.line}`,
        }}
      >
        <span aria-hidden="true" style={{ fontSize: 18, color: colors.text4 }}>
          ⌕
        </span>
        <input
          ref={fieldRef}
          data-testid="palette.search"
          aria-label="搜索"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onKeyDown}
          placeholder="搜标的、信号、资讯、页面…"
          spellCheck={false}
          style={{ flex: 1, minWidth: 0, fontSize: 14, height: "100%" }}
        />
        <KeyCap>Esc</KeyCap>
      </div>

      <div
        data-testid="palette.list"
        role="listbox"
        style={{ maxHeight: "52vh", overflowY: "auto", padding: "6px 0" }}
      >
        {loading && entries.length === 0 && (
          <div
            data-testid="palette.loading"
            style={{ ...centred, display: "flex", gap: 8, justifyContent: "center" }}
          >
            <span className="spinner" />
            正在加载信号与标的…
          </div>
        )}
        {groups.map(({ group, rows }) => (
          <div key={group} data-testid="palette.group" data-group={group}>
            <Caption>{group}</Caption>
            {rows.map(({ entry, index }) => (
              <Row key={index} entry={entry} {...rowProps(index)} />
            ))}
          </div>
        ))}
        {incomplete && (
          <div
            data-testid="palette.incomplete"
            style={{ padding: "8px 16px", fontSize: 11.5, color: colors.warn }}
          >
            {
              "部分数据没拉到（信号/链路/资讯/标的其中之一），所以这里可能少几组结果。 多半是引擎刚起或令牌失效，重开一次搜索会重试。"
            }
          </div>
        )}
        {askRow && (
          <div data-testid="palette.ask">
            <Caption>没找到？交给 AI</Caption>
            <Row
              entry={{ title: `把「${question}」拿去问 AI →` }}
              tone={colors.primarySoft}
              {...rowProps(entries.length)}
            />
          </div>
        )}
        {rowCount === 0 && !loading && (
          <div data-testid="palette.empty" style={centred}>
            {sources.signals === null ? "正在读取数据…" : "没有匹配的结果"}
          </div>
        )}
      </div>

      <div
        style={{
          display: "flex",
          gap: 14,
          padding: "8px 14px",
          borderTop: `1px solid ${colors.line}`,
          fontSize: 11,
          color: colors.text5,
        }}
      >
        <span>↑↓ 选择</span>
        <span>Enter 跳转</span>
        <span>Esc 关闭</span>
        <span style={{ marginLeft: "auto" }}>对话历史待会话落库后加入</span>
      </div>
    </PaletteFrame>
  );
}

const centred = {
  padding: "22px 16px",
  textAlign: "center",
  fontSize: 12,
  color: colors.text5,
} as const;

function KeyCap({ children }: { children: string }) {
  return (
    <span
      className="mono"
      style={{
        fontSize: 10.5,
        padding: "1px 6px",
        borderRadius: 5,
        border: `1px solid ${colors.lineStrong}`,
        color: colors.text4,
      }}
    >
      {children}
    </span>
  );
}

function Caption({ children }: { children: string }) {
  return (
    <div
      style={{ padding: "8px 16px 4px", fontSize: 10.5, color: colors.text5, letterSpacing: 0.5 }}
    >
      {children}
    </div>
  );
}

interface RowProps {
  entry: Pick<PaletteEntry, "title"> & Partial<PaletteEntry>;
  index: number;
  active: boolean;
  tone?: string;
  rowRef: Ref<HTMLDivElement> | undefined;
  onHover: () => void;
  onActivate: () => void;
}

function Row({ entry, index, active, tone, rowRef, onHover, onActivate }: RowProps) {
  return (
    <div
      ref={rowRef}
      role="option"
      aria-selected={active}
      data-testid="palette.row"
      data-index={index}
      data-active={active || undefined}
      onMouseMove={onHover}
      onClick={onActivate}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        margin: "0 6px",
        padding: "7px 10px",
        borderRadius: 8,
        cursor: "pointer",
        background: active ? "rgba(76,125,255,0.12)" : undefined,
      }}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div
          data-testid="palette.row.title"
          style={{
            fontSize: 13,
            color: tone ?? colors.text1,
            overflow: "hidden",
            textOverflow: "ellipsis",
            whiteSpace: "nowrap",
          }}
        >
          {entry.title}
          {entry.hint && (
            <span style={{ marginLeft: 6, fontSize: 10, color: colors.warn }}>{entry.hint}</span>
          )}
        </div>
        {entry.detail && (
          <div
            data-testid="palette.row.detail"
            style={{
              fontSize: 11,
              color: colors.text5,
              whiteSpace: "nowrap",
              overflow: "hidden",
              textOverflow: "ellipsis",
            }}
          >
            {entry.detail}
          </div>
        )}
      </div>
      <span aria-hidden="true" style={{ color: colors.text4 }}>
        ›
      </span>
    </div>
  );
}
