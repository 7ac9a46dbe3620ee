import { useEffect, useState, type CSSProperties } from "react";

import { listKeys } from "../../foundation/listKeys";
import type { SpreadDef } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { canAddPair, newPair, type CatalogEntry, type SpreadKind } from "./spreadDefs";
import { defKeys, type SpreadEdit } from "./spreadSaves";

export interface SpreadDefsEditorProps {
  /** Null while the engine's list has not been received: nothing may be built from nothing. */
  defs: readonly SpreadDef[] | null;
  source: string;
  catalog: readonly CatalogEntry[];
  saving: boolean;
  error: string;
  onEdit: (edit: SpreadEdit) => void;
  onRestore: () => void;
}

const columns = "1.1fr 1.2fr 76px 1.2fr 30px";

const field: CSSProperties = {
  width: "100%",
  minWidth: 0,
  height: 28,
  padding: "0 8px",
  borderRadius: 7,
  fontSize: 12,
  background: colors.block,
  border: `1px solid ${colors.line}`,
  color: colors.text2,
};

const kinds: readonly { value: SpreadKind; label: string }[] = [
  { value: "ratio", label: "比值 ÷" },
  { value: "spread", label: "差价 −" },
];

export function SpreadDefsEditor({
  defs,
  source,
  catalog,
  saving,
  error,
  onEdit,
  onRestore,
}: SpreadDefsEditorProps) {
  const [name, setName] = useState("");
  const [a, setA] = useState<string | null>(null);
  const [b, setB] = useState<string | null>(null);
  const [kind, setKind] = useState<SpreadKind>("ratio");

  const list = defs ?? [];
  const keys = defKeys(list);
  const aKey = a ?? catalog[0]?.key ?? "";
  const bKey = b ?? catalog[1]?.key ?? "";
  const addable = defs !== null && canAddPair(aKey, bKey);

  const add = () => {
    if (!addable) return;
    onEdit({ op: "add", def: newPair(name, aKey, bKey, kind, list, catalog) });
    setName("");
  };

  return (
    <div data-testid="spreadEditor" style={{ fontSize: 12 }}>
      <div style={{ maxHeight: 360, overflowY: "auto" }}>
        <div
          style={{
            position: "sticky",
            top: 0,
            display: "grid",
            gridTemplateColumns: columns,
            gap: 8,
            padding: "4px 0",
            background: colors.card,
            fontSize: 11,
            color: colors.text4,
          }}
        >
          <span>名字</span>
          <span>A 端</span>
          <span>类型</span>
          <span>B 端</span>
          <span />
        </div>
        {defs === null ? (
          <div style={{ padding: "14px 0", color: colors.warn }}>
            引擎的价差清单还没取到，先不改，免得用空清单盖掉引擎里存的那份。可以点「恢复默认」装回内置清单。
          </div>
        ) : list.length === 0 ? (
          <div style={{ padding: "14px 0", color: colors.text4 }}>
            清单是空的。下面加一对，或点「恢复默认」把内置的 9 对装回来。
          </div>
        ) : (
          list.map((d, i) => (
            <DefRow key={keys[i]} rowKey={keys[i]!} def={d} catalog={catalog} onEdit={onEdit} />
          ))
        )}
      </div>

      <div
        style={{
          display: "grid",
          gridTemplateColumns: columns,
          gap: 8,
          marginTop: 8,
          paddingTop: 10,
          borderTop: `1px solid ${colors.line}`,
        }}
      >
        <input
          aria-label="新一对的名字"
          placeholder="名字（可留空）"
          value={name}
          onChange={(event) => setName(event.target.value)}
          style={field}
        />
        <AssetSelect label="新一对的 A 端" value={aKey} catalog={catalog} onChange={setA} />
        <KindSelect value={kind} onChange={setKind} />
        <AssetSelect label="新一对的 B 端" value={bKey} catalog={catalog} onChange={setB} />
        <button
          type="button"
          data-testid="spreadEditor.add"
          disabled={!addable}
          title={aKey && aKey === bKey ? "两端不能是同一个资产" : "加一对"}
          onClick={add}
          style={{
            borderRadius: 7,
            fontSize: 16,
            color: addable ? colors.primarySoft : colors.text5,
            background: colors.block,
            cursor: addable ? "pointer" : "not-allowed",
          }}
        >
          +
        </button>
      </div>

      <div
        style={{ display: "flex", alignItems: "center", gap: 10, marginTop: 12, fontSize: 11.5 }}
      >
        <span data-testid="spreadEditor.status" style={{ color: colors.text5 }}>
          {saving ? "保存中…" : `共 ${list.length} 对 · 落盘 data/spreads.user.yaml`}
        </span>
        {error && (
          <span data-testid="spreadEditor.error" style={{ color: colors.warn }}>
            {error}
          </span>
        )}
        <span style={{ flex: 1 }} />
        <button
          type="button"
          onClick={onRestore}
          style={{
            height: 26,
            padding: "0 10px",
            borderRadius: 7,
            color: colors.text3,
            border: `1px solid ${colors.line}`,
          }}
        >
          {`恢复默认（${source === "user" ? "丢弃自己配的" : "当前就是内置"}）`}
        </button>
      </div>
    </div>
  );
}

function DefRow({
  rowKey,
  def: d,
  catalog,
  onEdit,
}: {
  rowKey: string;
  def: SpreadDef;
  catalog: readonly CatalogEntry[];
  onEdit: (edit: SpreadEdit) => void;
}) {
  // What the user is typing, kept across answers to other rows' saves; null shows the stored
  // name. An answer that renames this row replaces it.
  const [draft, setDraft] = useState<string | null>(null);
  useEffect(() => setDraft(null), [d.name]);
  const change = (change: Partial<Omit<SpreadDef, "id">>) =>
    onEdit({ op: "change", key: rowKey, change });

  return (
    <div
      data-testid="spreadEditor.row"
      style={{ display: "grid", gridTemplateColumns: columns, gap: 8, padding: "3px 0" }}
    >
      <input
        aria-label="名字"
        value={draft ?? d.name}
        title={`id: ${d.id}`}
        style={field}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
        }}
        onBlur={() => {
          const text = draft?.trim() ?? "";
          setDraft(null);
          if (text && text !== d.name) change({ name: text });
        }}
      />
      <AssetSelect label="A 端" value={d.a} catalog={catalog} onChange={(v) => change({ a: v })} />
      <KindSelect value={d.kind} onChange={(v) => change({ kind: v })} />
      <AssetSelect label="B 端" value={d.b} catalog={catalog} onChange={(v) => change({ b: v })} />
      <button
        type="button"
        title="删掉这一对（只删这一对）"
        aria-label={`删掉 ${d.name}`}
        onClick={() => onEdit({ op: "remove", key: rowKey })}
        style={{ color: colors.text4, fontSize: 15 }}
      >
        ×
      </button>
    </div>
  );
}

function AssetSelect({
  label,
  value,
  catalog,
  onChange,
}: {
  label: string;
  value: string;
  catalog: readonly CatalogEntry[];
  onChange: (key: string) => void;
}) {
  // A stored end the board no longer lists is still shown as it is stored.
  const known = value === "" || catalog.some((c) => c.key === value);
  const keys = listKeys(catalog.map((c) => c.key));
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      style={field}
    >
      {!known && <option value={value}>{value}</option>}
      {catalog.map((c, i) => (
        <option key={keys[i]} value={c.key}>
          {`${c.name}（${c.key}）`}
        </option>
      ))}
    </select>
  );
}

function KindSelect({
  value,
  onChange,
}: {
  value: SpreadKind;
  onChange: (kind: SpreadKind) => void;
}) {
  return (
    <select
      aria-label="类型"
      value={value}
      onChange={(event) => onChange(event.target.value === "spread" ? "spread" : "ratio")}
      style={field}
    >
      {kinds.map((k) => (
        <option key={k.value} value={k.value}>
          {k.label}
        </option>
      ))}
    </select>
  );
}
