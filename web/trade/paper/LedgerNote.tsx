import type { LedgerCheck } from "../../foundation/replies";
import { colors } from "../../foundation/theme";
import { formatSignedYuan } from "./paperMath";

export function LedgerNote({ ledger }: { ledger: LedgerCheck | undefined }) {
  if (!ledger?.suspicious) return null;
  const { missing_closes: missing = [], short_positions: short = [] } = ledger;
  const account = formatSignedYuan(ledger.account_realized);
  const flow = formatSignedYuan(ledger.flow_realized);
  let body;
  if (missing.length > 0) {
    body = (
      <>
        {`成交流水缺了 ${missing.length} 笔平仓：`}
        <b>{missing.map((m) => m.symbol).join(" / ")}</b>
        {`。账户里这几笔已经记了账、持仓也没有了，但流水里查不到 —— 账户的「已实现」${account} 是准的， 按流水合计的 ${flow} 少了这几笔。 所以下面的交易统计与「按品种汇总」会漏掉它们，复盘时按这个差额折算。`}
      </>
    );
  } else if (short.length > 0) {
    body = (
      <>
        {`账本与流水差 ${formatSignedYuan(ledger.diff)}：`}
        {short.map((s) => (
          <b key={s.symbol}>
            {`${s.symbol} 缺 ${s.missing_qty} 手平仓（开 ${s.opened} / 流水 ${s.closed} / 在仓 ${s.held}）`}
          </b>
        ))}
        {`。这几笔账户里记了、流水里没落盘 —— 账户的「已实现」${account} 是对的，按流水合计的少了它们， 所以下面的统计会漏算。`}
      </>
    );
  } else {
    body = `账本与流水对不上：账户已实现 ${account}，按成交流水合计 ${flow}（差 ${formatSignedYuan(ledger.diff)}）。手数已核对一致， 差额定位不到具体哪一笔 —— 以账户口径为准。`;
  }
  return (
    <div
      data-testid="paper.ledger"
      style={{
        marginTop: 12,
        padding: "8px 10px",
        borderRadius: 8,
        background: "rgba(245,165,36,0.08)",
        border: "1px solid rgba(245,165,36,0.26)",
        fontSize: 11,
        color: colors.warn,
      }}
    >
      {body}
    </div>
  );
}
