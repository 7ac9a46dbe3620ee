import { listKeys } from "../../foundation/listKeys";
import { colors, fonts, radii } from "../../foundation/theme";
import { marketChangeColor, marketFormatPct } from "../market/marketFormat";
import { EmptyNote, ellipsis, RailGroupTitle, RailRow, toggleLook } from "../market/marketUi";
import { ashareKinds, ashareSorts, formatFundFlow, railEmptyText, railHint } from "./ashareData";
import type { AshareSectorsState } from "./useAshareSectors";

const dash = (v: number | null | undefined) => (typeof v === "number" ? String(v) : "--");

export function AshareSectorList({ state }: { state: AshareSectorsState }) {
  const { kind, reply, loading, rows, selected, search, sort } = state;
  const keys = listKeys(rows.map((s) => s.code));
  const toggle = (active: boolean) => ({
    ...toggleLook(active),
    flex: 1,
    border: "none",
    background: active ? "rgba(76,125,255,.16)" : "transparent",
  });

  return (
    <div data-testid="ashare.list">
      <div style={{ display: "flex", gap: 4, padding: "8px 10px 0" }}>
        {ashareKinds.map((k) => (
          <button
            key={k.value}
            type="button"
            aria-pressed={kind === k.value}
            onClick={() => state.setKind(k.value)}
            style={toggle(kind === k.value)}
          >
            {k.label}
          </button>
        ))}
        {ashareSorts.map((s) => (
          <button
            key={s.value}
            type="button"
            title={s.title}
            aria-pressed={sort === s.value}
            onClick={() => state.setSort(s.value)}
            style={toggle(sort === s.value)}
          >
            {s.label}
          </button>
        ))}
      </div>
      <div style={{ padding: "8px 10px 0" }}>
        <input
          data-testid="ashare.search"
          value={search}
          placeholder="搜板块名 / 代码"
          onChange={(event) => state.setSearch(event.target.value)}
          style={{
            width: "100%",
            height: 28,
            padding: "0 10px",
            borderRadius: radii.tag,
            background: colors.block,
            border: `1px solid ${colors.line}`,
            fontSize: 12,
          }}
        />
      </div>
      <RailGroupTitle title={kind === "concept" ? "概念板块" : "行业板块"} hint={railHint(reply)} />
      {loading && rows.length === 0 && <EmptyNote text="取数中…" />}
      {rows.map((s, i) => (
        <RailRow
          key={keys[i]}
          height={40}
          testId="ashare.row"
          current={s.code === selected}
          onClick={() => state.setSelected(s.code)}
        >
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ ...ellipsis, fontSize: 12.5, color: colors.text1 }}>{s.name}</div>
            <div style={{ ...ellipsis, fontSize: 10, color: colors.text5, fontFamily: fonts.mono }}>
              {`涨/跌 ${dash(s.up)}/${dash(s.down)} · 主力 ${formatFundFlow(s.main_in)}`}
            </div>
          </div>
          <span style={{ fontFamily: fonts.mono, fontSize: 12, color: marketChangeColor(s.chg) }}>
            {marketFormatPct(s.chg)}
          </span>
        </RailRow>
      ))}
      {!loading && rows.length === 0 && <EmptyNote text={railEmptyText(reply, search)} />}
    </div>
  );
}
