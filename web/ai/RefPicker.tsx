import { colors } from "../foundation/theme";
import type { ChatRef } from "../foundation/chat/chatTypes";
import { refKey } from "./chatPage";

export interface RefPickerData {
  positions: ChatRef[];
  markets: ChatRef[];
  news: ChatRef[];
}

const refPickerGroups: readonly { key: keyof RefPickerData; heading: string; empty: string }[] = [
  { key: "positions", heading: "持仓", empty: "纸上账户当前没有持仓" },
  { key: "markets", heading: "盯盘 / 自选", empty: "盯盘组还没有标的" },
  { key: "news", heading: "最新资讯", empty: "本轮资讯还没有条目" },
];

export function RefPicker({
  data,
  chosen,
  onAdd,
}: {
  data: RefPickerData | null;
  chosen: readonly ChatRef[];
  onAdd: (ref: ChatRef) => void;
}) {
  const taken = new Set(chosen.map(refKey));
  return (
    <div
      data-testid="chat.refPicker"
      style={{
        position: "absolute",
        bottom: "calc(100% + 6px)",
        left: 0,
        width: 340,
        maxHeight: 320,
        overflowY: "auto",
        padding: "6px 0",
        borderRadius: 10,
        background: colors.card,
        border: `1px solid ${colors.lineStrong}`,
        boxShadow: "0 12px 32px rgba(0,0,0,0.45)",
        zIndex: 20,
      }}
    >
      {!data ? (
        <div style={{ padding: "10px 14px", fontSize: 12, color: colors.text5 }}>加载中…</div>
      ) : (
        refPickerGroups.map((group) => (
          <div key={group.key} style={{ padding: "4px 0" }}>
            <div style={{ padding: "4px 14px", fontSize: 10.5, color: colors.text5 }}>
              {group.heading}
            </div>
            {data[group.key].length === 0 ? (
              <div style={{ padding: "4px 14px", fontSize: 11.5, color: colors.text4 }}>
                {group.empty}
              </div>
            ) : (
              data[group.key].map((ref) => {
                const added = taken.has(refKey(ref));
                return (
                  <button
                    key={refKey(ref)}
                    type="button"
                    onClick={() => !added && onAdd(ref)}
                    style={{
                      display: "flex",
                      width: "100%",
                      gap: 8,
                      padding: "6px 14px",
                      fontSize: 12,
                      textAlign: "left",
                      color: added ? colors.text5 : colors.text2,
                      cursor: added ? "default" : "pointer",
                    }}
                  >
                    <span
                      style={{
                        flex: 1,
                        overflow: "hidden",
                        textOverflow: "ellipsis",
                        whiteSpace: "nowrap",
                      }}
                    >
                      {ref.label}
                    </span>
                    {added && <span style={{ color: "rgb(80,200,120)", fontSize: 11 }}>已加</span>}
                  </button>
                );
              })
            )}
          </div>
        ))
      )}
    </div>
  );
}
