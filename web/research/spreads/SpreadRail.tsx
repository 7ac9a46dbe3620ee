import { listKeys } from "../../foundation/listKeys";
import type { SpreadBoard, SpreadPair } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { emptyBoardNote, type BoardRead } from "../market/marketFrame";
import {
  formatUnitChange,
  marketChangeColor,
  marketFormatNumber,
  priceDigits,
} from "../market/marketFormat";
import {
  EmptyNote,
  ellipsis,
  RailGroupTitle,
  RailRow,
  RailUnavailableRow,
} from "../market/marketUi";
import { Sparkline } from "../market/Sparkline";
import { kindSign } from "./spreadDefs";

export function SpreadRail({
  board,
  read,
  current,
  editorOpen,
  onSelect,
  onOpenEditor,
}: {
  board: SpreadBoard | null;
  /** Until the board is answered, nothing is known of the pairs. */
  read: BoardRead;
  current: SpreadPair | null;
  editorOpen: boolean;
  /** Takes the row's key: two pairs may share an id. */
  onSelect: (key: string) => void;
  onOpenEditor: () => void;
}) {
  const pairs = board?.pairs ?? [];
  const skipped = board?.skipped ?? [];
  const pairKeys = listKeys(pairs.map((p) => p.id));
  const skippedKeys = listKeys(skipped.map((s) => s.id));
  const note =
    pairs.length === 0 && skipped.length === 0
      ? emptyBoardNote(read, board?.error, { failed: "取不到价差数据", empty: "还没有可用价差" })
      : null;
  return (
    <>
      <RailGroupTitle title="价差" hint="比值 / 差价" />
      {pairs.map((p, i) => {
        const s = p.stats;
        return (
          <RailRow
            key={pairKeys[i]}
            testId="market.pairRow"
            current={p === current}
            onClick={() => onSelect(pairKeys[i]!)}
          >
            <div style={{ flex: 1, minWidth: 0 }}>
              <div style={{ ...ellipsis, fontSize: 12.5, color: colors.text1 }}>{p.name}</div>
              <div style={{ ...ellipsis, fontSize: 10, color: colors.text5 }}>
                {`${p.aname} ${kindSign(p.kind)} ${p.bname}`}
              </div>
            </div>
            <div style={{ textAlign: "right", fontFamily: fonts.mono, lineHeight: 1.35 }}>
              <div style={{ fontSize: 12, color: colors.text2 }}>
                {marketFormatNumber(s?.cur, priceDigits(s?.cur))}
              </div>
              <div style={{ fontSize: 10.5, color: marketChangeColor(s?.chg1) }}>
                {formatUnitChange(s?.chg1, s?.chg_unit ?? "")}
              </div>
            </div>
            <Sparkline
              values={(p.bars ?? []).slice(-60).map((b) => b.c)}
              up={(s?.chg1 ?? 0) >= 0}
            />
          </RailRow>
        );
      })}
      {skipped.map((s, i) => (
        <RailUnavailableRow
          key={skippedKeys[i]}
          name={s.name}
          why={s.why}
          detail={s.why}
          tag="跳过"
        />
      ))}
      {note !== null && <EmptyNote text={note} />}
      <div style={{ padding: "10px 12px" }}>
        <button
          type="button"
          data-testid="market.spreadConfig"
          title="增删价差、挑两端资产、改比值/差价"
          onClick={onOpenEditor}
          style={{
            height: 28,
            padding: "0 10px",
            borderRadius: 8,
            fontSize: 12,
            color: colors.text2,
            border: `1px solid ${editorOpen ? colors.primary : colors.line}`,
          }}
        >
          ⚙ 配置价差清单
          <span style={{ marginLeft: 6, color: colors.text5 }}>
            {board?.source === "user" ? "自己配的" : "内置"}
          </span>
        </button>
      </div>
    </>
  );
}
