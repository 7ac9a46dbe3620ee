import {
  useCallback,
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type RefObject,
} from "react";
import { TopBar } from "../foundation/layout/TopBar";
import { navigate, useRoute } from "../foundation/router";
import { colors } from "../foundation/theme";
import { ChatBubble } from "./ChatBubble";
import { ChatEmptyState } from "./ChatEmptyState";
import { buildChatHistory } from "../foundation/chat/chatLog";
import { composeQuestion, parseAiQuery, researchModeFromQuery, withoutAuto } from "./chatPage";
import { chatSessionList } from "../foundation/chat/chatSessionList";
import {
  chatStore,
  useChatConfirmed,
  useChatConn,
  useChatLive,
  useChatLlm,
  useChatStream,
} from "../foundation/chat/chatStore";
import type { ChatRef, LlmStatus, ResearchMode } from "../foundation/chat/chatTypes";
import { Composer } from "./Composer";
import { SessionsSidebar } from "./SessionsSidebar";

const column = { width: "100%", maxWidth: 780, margin: "0 auto", padding: "0 24px" } as const;

function ChatNotice({ text, error }: { text: string; error?: boolean }) {
  return (
    <div
      data-testid="chat.notice"
      style={{
        padding: "7px 20px",
        fontSize: 12,
        color: error ? colors.up : colors.warn,
        background: error ? "rgba(245,71,92,0.08)" : "rgba(245,165,36,0.08)",
        borderBottom: `1px solid ${colors.line}`,
      }}
    >
      {text}
    </div>
  );
}

function llmNotice(llm: LlmStatus): string {
  const missing = llm.missing_env.length ? `（缺 ${llm.missing_env.join("、")}）` : "";
  return `未配置模型${missing}。在 .env 里填写后重启后端即可。`;
}

const approve = (id: string) => {
  if (chatStore.confirm(id) === "no-token") {
    console.warn("[chat] 这条确认单没有令牌，无法继续");
  }
};
const reject = (id: string) => chatStore.dispatchLocal({ type: "local_reject", id });

/** Within this many pixels of the end, the list counts as being at its end. */
const endSlackPx = 24;

/**
 * Keeps a scrolling list at its end while the user is there: scrolling up stops the
 * following, scrolling back to the end resumes it. The list is moved when its content changes
 * size, right after the layout that the change needed, so following costs no layout of its
 * own, and text drawn in later frames (a long answer drawn a part at a time) is followed too.
 */
function useFollowEnd(
  listRef: RefObject<HTMLDivElement | null>,
  contentRef: RefObject<HTMLDivElement | null>,
): void {
  useEffect(() => {
    const list = listRef.current;
    const content = contentRef.current;
    if (!list || !content) return;
    let following = true;
    let lastTop = list.scrollTop;
    const onScroll = () => {
      const gap = list.scrollHeight - list.scrollTop - list.clientHeight;
      // A move down that lands near the end resumes the following: the answer may have grown
      // between the reader's scroll and this event. A move up is the reader's (a fraction of a
      // pixel back is not).
      const down = list.scrollTop > lastTop - 2;
      following = gap <= endSlackPx || (down && (following || gap <= list.clientHeight / 3));
      lastTop = list.scrollTop;
    };
    // At once, not smoothly: an animation still running when the reader scrolls up would
    // carry them back down.
    const resized = new ResizeObserver(() => {
      if (following) list.scrollTop = list.scrollHeight;
    });
    list.addEventListener("scroll", onScroll, { passive: true });
    resized.observe(content);
    return () => {
      list.removeEventListener("scroll", onScroll);
      resized.disconnect();
    };
  }, [listRef, contentRef]);
}

/** The only part of the page that follows every streamed piece. */
function MessageList({
  unconfigured,
  onPick,
}: {
  unconfigured: boolean;
  onPick: (q: string) => void;
}) {
  const stream = useChatStream();
  const confirmed = useChatConfirmed();
  const live = useChatLive();
  const listRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  useFollowEnd(listRef, contentRef);
  return (
    <div
      ref={listRef}
      data-testid="chat.messages"
      // No scroll anchoring: its adjustments read as the reader scrolling up and stop the
      // following, and an answer only grows below what is being read.
      style={{ flex: 1, overflowY: "auto", minHeight: 0, paddingTop: 20, overflowAnchor: "none" }}
    >
      <div
        ref={contentRef}
        style={{ ...column, display: "flex", flexDirection: "column", gap: 16 }}
      >
        {stream.messages.length === 0 ? (
          <ChatEmptyState unconfigured={unconfigured} onPick={onPick} />
        ) : (
          stream.messages.map((m) => (
            <ChatBubble
              key={m.id}
              message={m}
              onApprove={approve}
              onReject={reject}
              confirmed={confirmed}
              live={live?.id === m.id ? live.text : undefined}
            />
          ))
        )}
      </div>
    </div>
  );
}

const isActive = () => chatStore.getStream().activeId !== null;
const isEmpty = () => chatStore.getStream().messages.length === 0;

export function AiChatPage() {
  const { path, query } = useRoute();
  const active = useSyncExternalStore(chatStore.subscribe, isActive);
  const empty = useSyncExternalStore(chatStore.subscribe, isEmpty);
  const conn = useChatConn();
  const llm = useChatLlm();
  const sid = useSyncExternalStore(chatStore.subscribe, chatStore.sid);
  const [draft, setDraft] = useState("");
  const [refs, setRefs] = useState<readonly ChatRef[]>([]);
  const [mode, setMode] = useState<ResearchMode | null>(() => researchModeFromQuery(query));
  const lastAutoKey = useRef<string | null>(null);

  const link = parseAiQuery(query);
  // A link's question and references are applied while rendering, before any effect runs,
  // so the automatic send below never goes out with the composer's previous text. Dropping
  // `auto` from the address after the send is no new link.
  const linkKey = withoutAuto(query).toString();
  const [appliedLink, setAppliedLink] = useState<string | null>(null);
  if (appliedLink !== linkKey) {
    setAppliedLink(linkKey);
    if (link.q !== null) setDraft(link.q);
    if (link.refs) setRefs(link.refs);
  }
  const unconfigured = llm !== null && !llm.configured;

  useEffect(() => {
    chatStore.ensureConnected();
    void chatSessionList.refresh();
  }, []);

  /** True when the question went out. */
  const send = useCallback((): boolean => {
    const state = chatStore.getStream();
    const llmNow = chatStore.getLlm();
    if (state.activeId || (llmNow && !llmNow.configured)) return false;
    const out = composeQuestion(draft, mode, refs, link.scope);
    if (!out) return false;
    const history = buildChatHistory(state.messages);
    chatStore.dispatchLocal({ type: "user_said", text: out.shown, refs: out.refs });
    chatStore.ask(out.sent, { history, research: out.research });
    setDraft("");
    setRefs([]);
    setMode(null);
    return true;
  }, [draft, mode, refs, link.scope]);

  const pickSuggestion = useCallback(
    (question: string) => {
      if (!unconfigured) setDraft(question);
    },
    [unconfigured],
  );
  const clearMode = useCallback(() => setMode(null), []);

  useEffect(() => {
    if (!link.auto || conn !== "open" || active || !draft.trim()) return;
    if (link.autoKey === lastAutoKey.current) return;
    lastAutoKey.current = link.autoKey;
    if (send()) navigate(`${path}?${linkKey}`, { replace: true });
  }, [link.auto, link.autoKey, conn, active, draft, send, path, linkKey]);

  return (
    <div style={{ display: "flex", flexDirection: "column", height: "100%", minHeight: 0 }}>
      <TopBar
        title="AI 对话"
        subtitle="跨域问答 · 工具调用可查 · 风险分级"
        right={
          <button
            type="button"
            data-testid="chat.newChat"
            disabled={active || empty}
            title={active ? "这一轮还没跑完" : "清空当前对话，重新开始"}
            onClick={() => chatStore.newChat()}
            style={{
              height: 30,
              padding: "0 12px",
              marginLeft: 10,
              borderRadius: 8,
              fontSize: 12.5,
              color: colors.text2,
              background: colors.block,
              border: `1px solid ${colors.line}`,
              ...((active || empty) && { opacity: 0.45, cursor: "not-allowed" }),
            }}
          >
            新对话
          </button>
        }
      />
      {conn !== "open" && (
        <ChatNotice
          text={conn === "connecting" ? "正在连接对话通道…" : "对话通道已断开，正在重连…"}
        />
      )}
      {unconfigured && <ChatNotice text={llmNotice(llm)} error />}
      <div style={{ display: "flex", flex: 1, minHeight: 0 }}>
        <SessionsSidebar
          currentId={sid}
          onPicked={() => {
            setDraft("");
            setMode(null);
          }}
        />
        <div style={{ display: "flex", flexDirection: "column", flex: 1, minWidth: 0 }}>
          <MessageList unconfigured={unconfigured} onPick={pickSuggestion} />
          <div style={column}>
            <Composer
              draft={draft}
              onDraft={setDraft}
              refs={refs}
              onRefs={setRefs}
              mode={mode}
              onClearMode={clearMode}
              active={active}
              unconfigured={unconfigured}
              onSend={send}
              onStop={() => chatStore.cancel()}
            />
          </div>
        </div>
      </div>
    </div>
  );
}
