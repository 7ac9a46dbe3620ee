import { useRef, useState, type KeyboardEvent } from "react";
import { api } from "../foundation/api";
import { useCloseOnPressOutside } from "../foundation/pressOutside";
import { colors } from "../foundation/theme";
import type { ChatRef, ResearchMode } from "../foundation/chat/chatTypes";
import { addRef, researchModeLabels } from "./chatPage";
import { RefChip } from "../foundation/chat/RefChip";
import { RefPicker, type RefPickerData } from "./RefPicker";
import { buildRefPickerData, refPickerReadFailed } from "./refPickerData";

export interface ComposerProps {
  draft: string;
  onDraft: (text: string) => void;
  refs: readonly ChatRef[];
  onRefs: (refs: readonly ChatRef[]) => void;
  mode: ResearchMode | null;
  onClearMode: () => void;
  active: boolean;
  unconfigured: boolean;
  onSend: () => void;
  onStop: () => void;
}

/** Enter that ends an input method's composition picks the candidate; it must not send. */
export function isSendKey(e: Pick<KeyboardEvent, "key" | "shiftKey" | "nativeEvent">): boolean {
  const native = e.nativeEvent as globalThis.KeyboardEvent;
  return e.key === "Enter" && !e.shiftKey && !native.isComposing && native.keyCode !== 229;
}

export function Composer(p: ComposerProps) {
  const [pickerOpen, setPickerOpen] = useState(false);
  const [picker, setPicker] = useState<RefPickerData | null>(null);
  const loading = useRef(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const pickerRef = useRef<HTMLDivElement>(null);

  useCloseOnPressOutside(pickerOpen, setPickerOpen, buttonRef, pickerRef);

  const togglePicker = () => {
    setPickerOpen((v) => !v);
    if (loading.current) return;
    loading.current = true;
    void Promise.all([api.trade(), api.watchlist(), api.digest()]).then(([t, w, d]) => {
      // What the engine did not answer is asked again at the next opening.
      if (refPickerReadFailed(t, w, d)) loading.current = false;
      setPicker(buildRefPickerData(t, w, d));
    });
  };

  const canSend = p.draft.trim() !== "" && !p.unconfigured;
  return (
    <div style={{ padding: "10px 0 18px" }}>
      {p.mode && (
        <div
          style={{ display: "flex", alignItems: "center", gap: 8, marginBottom: 8, fontSize: 11.5 }}
        >
          <span
            data-testid="chat.mode"
            style={{
              display: "inline-flex",
              alignItems: "center",
              gap: 6,
              height: 22,
              padding: "0 8px",
              borderRadius: 11,
              color: colors.primarySoft,
              background: "rgba(76,125,255,0.14)",
            }}
          >
            {researchModeLabels[p.mode]}
            <button type="button" title="去掉这个模式，按普通提问发送" onClick={p.onClearMode}>
              ×
            </button>
          </span>
          <span style={{ color: colors.text5 }}>这一轮会按这个模式取证，只作用于本次提问</span>
        </div>
      )}
      {p.refs.length > 0 && (
        <div
          style={{
            display: "flex",
            flexWrap: "wrap",
            alignItems: "center",
            gap: 6,
            marginBottom: 8,
          }}
        >
          {p.refs.map((ref, i) => (
            <RefChip
              key={i}
              item={ref}
              onRemove={() => p.onRefs(p.refs.filter((_, k) => k !== i))}
            />
          ))}
          <button
            type="button"
            onClick={() => p.onRefs([])}
            style={{ fontSize: 11, color: colors.text4 }}
          >
            清空
          </button>
        </div>
      )}
      <div
        style={{
          borderRadius: 12,
          border: `1px solid ${colors.lineStrong}`,
          background: colors.card,
          padding: "10px 12px 8px",
        }}
      >
        <textarea
          data-testid="chat.input"
          rows={2}
          value={p.draft}
          disabled={p.unconfigured}
          placeholder="问 AI、查行情、筛品种、找研报…   Enter 发送 · Shift+Enter 换行"
          onChange={(e) => p.onDraft(e.target.value)}
          onKeyDown={(e) => {
            if (!isSendKey(e)) return;
            e.preventDefault();
            p.onSend();
          }}
          style={{ width: "100%", resize: "none", fontSize: 13.5, lineHeight: 1.6 }}
        />
        <div style={{ display: "flex", alignItems: "center", marginTop: 6 }}>
          <div style={{ position: "relative" }}>
            <button
              ref={buttonRef}
              type="button"
              data-testid="chat.refButton"
              onClick={togglePicker}
              style={{
                height: 26,
                padding: "0 10px",
                borderRadius: 7,
                fontSize: 11.5,
                color: pickerOpen ? colors.primarySoft : colors.text4,
                background: pickerOpen ? "rgba(76,125,255,0.14)" : colors.block,
              }}
            >
              ＋ 引用持仓 / 资讯 / 行情
            </button>
            {pickerOpen && (
              <div ref={pickerRef}>
                <RefPicker
                  data={picker}
                  chosen={p.refs}
                  onAdd={(ref) => p.onRefs(addRef(p.refs, ref))}
                />
              </div>
            )}
          </div>
          <span style={{ flex: 1 }} />
          {p.active ? (
            <button
              type="button"
              data-testid="chat.stop"
              onClick={p.onStop}
              style={{
                height: 30,
                padding: "0 16px",
                borderRadius: 8,
                fontSize: 12.5,
                color: colors.up,
                background: "rgba(245,71,92,0.14)",
              }}
            >
              停止
            </button>
          ) : (
            <button
              type="button"
              data-testid="chat.send"
              disabled={!canSend}
              onClick={p.onSend}
              style={{
                height: 30,
                padding: "0 16px",
                borderRadius: 8,
                fontSize: 12.5,
                fontWeight: 600,
                color: canSend ? "#fff" : colors.text5,
                background: canSend ? colors.primary : colors.block,
                cursor: canSend ? "pointer" : "not-allowed",
              }}
            >
              发送
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
