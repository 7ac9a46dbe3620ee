import type { KeyboardEvent } from "react";

import type { CompanyLookupItem } from "../foundation/replies";
import { colors, fonts, radii } from "../foundation/theme";
import { Button } from "../foundation/ui/Button";
import { Card } from "../foundation/ui/Card";
import {
  chipTitle,
  questionHint,
  reportHint,
  researchModes,
  type ResearchMode,
} from "./researchModes";

export interface QuestionCardProps {
  mode: ResearchMode;
  text: string;
  onText: (text: string) => void;
  items: readonly CompanyLookupItem[];
  resolving: boolean;
  fetching: boolean;
  onSubmit: () => void;
}

export function QuestionCard({
  mode,
  text,
  onText,
  items,
  resolving,
  fetching,
  onSubmit,
}: QuestionCardProps) {
  const info = researchModes.find((m) => m.id === mode) ?? researchModes[0]!;
  const report = mode === "report";
  const hint = report ? reportHint(items) : { text: questionHint, warn: false };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      onSubmit();
    }
  };

  return (
    <Card>
      <textarea
        data-testid="research.question"
        value={text}
        placeholder={info.placeholder}
        onChange={(event) => onText(event.target.value)}
        onKeyDown={onKeyDown}
        rows={4}
        style={{
          width: "100%",
          resize: "vertical",
          padding: "10px 12px",
          borderRadius: radii.chip,
          background: colors.block,
          border: `1px solid ${colors.line}`,
          fontSize: 13,
          lineHeight: 1.6,
        }}
      />
      {report && (items.length > 0 || resolving) && (
        <div
          data-testid="research.chips"
          style={{ display: "flex", flexWrap: "wrap", alignItems: "center", gap: 6, marginTop: 8 }}
        >
          {items.map((item, i) => (
            <CompanyChip key={i} item={item} />
          ))}
          {resolving && <span style={{ fontSize: 11, color: colors.text4 }}>解析中…</span>}
        </div>
      )}
      <div style={{ display: "flex", alignItems: "center", gap: 12, marginTop: 10 }}>
        <span
          data-testid="research.hint"
          style={{ flex: 1, fontSize: 11.5, color: hint.warn ? colors.warn : colors.text5 }}
        >
          {hint.text}
        </span>
        <Button
          tone="primary"
          disabled={text.trim() === ""}
          onClick={onSubmit}
          style={{ minWidth: 96 }}
        >
          <span data-testid="research.submit">{fetching ? "取数中…" : info.submit}</span>
        </Button>
      </div>
    </Card>
  );
}

function CompanyChip({ item }: { item: CompanyLookupItem }) {
  return (
    <span
      data-testid="research.chip"
      title={chipTitle(item)}
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: 5,
        height: 24,
        padding: "0 9px",
        borderRadius: 12,
        fontSize: 12,
        border: `1px solid ${item.ok ? colors.lineStrong : "rgba(245,165,36,0.45)"}`,
        color: item.ok ? colors.text2 : colors.warn,
      }}
    >
      {item.ok ? (
        <>
          {item.name}
          {item.code && (
            <span style={{ fontFamily: fonts.mono, fontSize: 10.5, color: colors.text4 }}>
              {item.code}
            </span>
          )}
        </>
      ) : (
        <>
          {item.query}
          <span style={{ fontSize: 10.5 }}>认不出</span>
        </>
      )}
    </span>
  );
}
