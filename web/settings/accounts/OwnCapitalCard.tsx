import { useEffect, useRef, useState } from "react";

import { api } from "../../foundation/api";
import { rereadMe, useMe, usePermission } from "../../foundation/me";
import { colors, radii } from "../../foundation/theme";
import { Card } from "../../foundation/ui/Card";
import { CardHead } from "../CardHead";
import { InfoRow } from "../InfoRow";
import { outcomeOf } from "../writeRefusal";
import { formatYuanInt } from "./accountText";
import { CapitalResetDialog } from "./CapitalResetDialog";

export function OwnCapitalCard({ onReset }: { onReset: () => void }) {
  const me = useMe();
  const allowed = usePermission("capital");
  const [open, setOpen] = useState(false);
  const [done, setDone] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  if (!allowed) return null;

  const book = me?.book ?? null;
  const equity = book?.equity;
  const initial = book?.initial_cash;
  return (
    <Card>
      <CardHead title="我的账本本金">
        改这个数 = 你自己这本账<b style={{ color: colors.text1 }}>清零重开</b>
        ：持仓、流水、权益曲线一起清空，只留一行汇总。
        上面的「单笔开仓金额」按权益算，换了本金，下一笔押多少也会跟着变。
      </CardHead>
      <InfoRow
        label="当前权益"
        value={typeof equity === "number" ? `¥${formatYuanInt(equity)}` : "未开通"}
      />
      <InfoRow label="初始本金" value={initial ? `¥${formatYuanInt(initial)}` : "跟随配置文件"} />
      <button
        type="button"
        onClick={() => setOpen(true)}
        style={{
          marginTop: 8,
          height: 28,
          padding: "0 12px",
          borderRadius: radii.btn,
          fontSize: 12,
          color: colors.text2,
          background: colors.block,
          border: `1px solid ${colors.line}`,
        }}
      >
        改本金
      </button>
      {done && (
        <div style={{ marginTop: 8, fontSize: 12, color: colors.ok }}>
          已重置：这本账清零重开，上一局已归档
        </div>
      )}
      {open && (
        <CapitalResetDialog
          subject={{
            username: me?.username || "我",
            equity: book?.equity ?? null,
            positions: book ? book.positions : 0,
            current: book?.initial_cash ?? 0,
            opened: book !== null,
          }}
          submit={async (capital) => outcomeOf(await api.setMyCapital({ capital }))}
          onClose={() => setOpen(false)}
          onDone={() => {
            setOpen(false);
            setDone(true);
            clearTimeout(timer.current);
            timer.current = setTimeout(() => setDone(false), 3200);
            void rereadMe();
            onReset();
          }}
        />
      )}
    </Card>
  );
}
