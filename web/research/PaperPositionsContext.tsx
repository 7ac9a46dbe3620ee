import { useEffect, useState } from "react";

import { api } from "../foundation/api";
import { failureOf, setAside } from "../foundation/connection";
import { printable } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import type { Position, TradeSnapshot } from "../foundation/records";
import { colors, fonts } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { SectionHeader } from "../foundation/ui/SectionHeader";
import { Tag } from "../foundation/ui/Tag";

/** Stands for an account the engine could not be read for. */
const unread = "unread";

/** The paper account's positions beside the questions, for the user's eyes only. */
export function PaperPositionsContext() {
  const [snapshot, setSnapshot] = useState<TradeSnapshot | typeof unread | null>(null);

  useEffect(() => {
    let alive = true;
    void api.trade().then((s) => {
      if (!alive) return;
      // A failed read hands out the sample account: its positions are nobody's, and its tag
      // would call them live. The card says the positions cannot be had instead.
      if (failureOf(s) !== null) {
        setAside(s);
        setSnapshot(unread);
      } else setSnapshot(s);
    });
    return () => {
      alive = false;
    };
  }, []);

  const positions = snapshot && snapshot !== unread ? snapshot.positions : null;
  // The engine may list a symbol twice: each of its positions keeps a row of its own.
  const keys = listKeys((positions ?? []).map((p) => p.symbol));

  return (
    <Card>
      <div data-testid="research.positions">
        <SectionHeader
          title="纸上持仓 · 研究上下文"
          extra={
            snapshot &&
            snapshot !== unread && (
              <Tag size="sm" tone={snapshot.live ? "primary" : "warn"}>
                {snapshot.live ? "实时" : "快照"}
              </Tag>
            )
          }
        />
        <div style={{ fontSize: 12, color: colors.text4, marginBottom: 10 }}>
          程序化跟单的纸上账户当前持仓。问行情、写结论时把"拿着什么方向"一起带上，
          免得结论和手里的仓位打架。
        </div>
        {snapshot &&
          (positions === null ? (
            <Empty text="持仓数据取不到（交易台未运行且没有落盘快照）。" />
          ) : positions.length === 0 ? (
            <Empty text="纸上账户当前无持仓。" />
          ) : (
            positions.map((p, i) => <PositionRow key={keys[i]} position={p} />)
          ))}
      </div>
    </Card>
  );
}

function Empty({ text }: { text: string }) {
  return <div style={{ fontSize: 12, color: colors.text5, padding: "6px 0" }}>{text}</div>;
}

/** As received, unless only its exponent form could show it. */
const shown = (n: number) => (printable(n) ? String(n) : "--");

function PositionRow({ position: p }: { position: Position }) {
  const long = p.direction === "long";
  const pnl = p.unrealized_pnl;
  return (
    <div
      data-testid="research.position"
      style={{
        display: "flex",
        alignItems: "center",
        gap: 8,
        padding: "6px 0",
        borderTop: `1px solid ${colors.line}`,
        fontSize: 12.5,
      }}
    >
      <Tag size="sm" tone={long ? "up" : "down"}>
        {long ? "多" : "空"}
      </Tag>
      <span style={{ fontFamily: fonts.mono, color: colors.text1 }}>{p.symbol}</span>
      <span style={{ color: colors.text3 }}>
        {shown(p.qty)} 手 {p.avg_price > 0 && `@ ${shown(p.avg_price)}`}
      </span>
      <span style={{ flex: 1 }} />
      {pnl == null ? (
        <span style={{ color: colors.text5 }}>待行情</span>
      ) : !printable(pnl) ? (
        <span style={{ color: colors.text5 }}>--</span>
      ) : (
        <span style={{ fontFamily: fonts.mono, color: pnl >= 0 ? colors.up : colors.down }}>
          {`${pnl >= 0 ? "+" : ""}${pnl.toFixed(0)}`}
        </span>
      )}
      {p.rule_id && (
        <span style={{ fontFamily: fonts.mono, fontSize: 10.5, color: colors.text4 }}>
          {p.rule_id}
        </span>
      )}
    </div>
  );
}
