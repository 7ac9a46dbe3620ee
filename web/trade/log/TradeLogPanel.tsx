import { useCallback, useEffect, useState } from "react";

import { api } from "../../foundation/api";
import { keepLastGoodFor, type HeldFor } from "../../foundation/lastGood";
import type { TradeLogEntry, TradeLogPage } from "../../foundation/replies";
import { colors, fonts } from "../../foundation/theme";
import { Card } from "../../foundation/ui/Card";
import { EmptyState } from "../../foundation/ui/EmptyState";
import { SectionHeader } from "../../foundation/ui/SectionHeader";
import { Select } from "../../foundation/ui/Select";
import { Tabs } from "../../foundation/ui/Tabs";
import { StaleNote } from "../../foundation/ui/StaleNote";
import { Tag } from "../../foundation/ui/Tag";
import { WindowedList } from "../../foundation/ui/WindowedList";
import { TradeLogDrawer } from "./TradeLogDrawer";
import {
  formatClockLocal,
  headerCount,
  logMetricsSummary,
  logTiles,
  mergeTag,
  toneColorOf,
  type LogTile,
} from "./tradeLogMath";

const refreshMs = 15_000;
const debounceMs = 300;

function LogStatTile({ label, value, sub, tone, small }: LogTile) {
  return (
    <Card pad={12}>
      <div style={{ fontSize: 11, color: colors.text4 }}>{label}</div>
      <div
        style={{
          fontSize: small ? 15 : 21,
          fontWeight: 700,
          color: tone ?? colors.text1,
          marginTop: 4,
        }}
      >
        {value}
      </div>
      <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 3 }}>{sub}</div>
    </Card>
  );
}

const logRowKey = (r: TradeLogEntry) => String(r.id);

const cell = { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" } as const;

export function TradeLogPanel({ active }: { active: boolean }) {
  const [days, setDays] = useState("1");
  const [result, setResult] = useState("");
  const [reason, setReason] = useState("");
  const [symbolText, setSymbolText] = useState("");
  const [symbol, setSymbol] = useState("");
  // The last answer with the filters it was read for.
  const [read, setRead] = useState<HeldFor<TradeLogPage> | null>(null);
  const held = read?.held ?? null;
  const reply = held?.value ?? null;
  const [loading, setLoading] = useState(true);
  const [open, setOpen] = useState<TradeLogEntry | null>(null);
  const closeDrawer = useCallback(() => setOpen(null), []);

  useEffect(() => {
    const timer = setTimeout(() => setSymbol(symbolText.trim()), debounceMs);
    return () => clearTimeout(timer);
  }, [symbolText]);

  useEffect(() => {
    if (!active) return;
    let current = true;
    const query = { days: Number(days), result, reason, symbol, limit: 300 };
    const key = JSON.stringify(query);
    const load = () =>
      api.tradeLog(query).then((next) => {
        if (!current) return;
        // A failed re-read keeps the log that was on screen; rows read for other filters are not
        // this filter's log, so a failed read for new filters shows the failure instead.
        setRead((before) => keepLastGoodFor(before, key, next));
        setLoading(false);
      });
    setLoading(true);
    void load();
    // Keeps running in the background: a rejected order should be on screen when the user looks.
    const timer = setInterval(() => void load(), refreshMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [active, days, result, reason, symbol]);

  const rows = reply?.rows ?? [];
  const reasons = reply?.stats?.reasons ?? [];
  const filtered = result !== "" || reason !== "" || symbolText !== "";

  let body;
  if (reply && !reply.ok) {
    body = <EmptyState text={reply.detail || "当前模式读不到动作日志（未接实时引擎）"} />;
  } else if (rows.length === 0) {
    body = (
      <EmptyState
        text={
          loading
            ? "读取中…"
            : days === "1"
              ? "今天还没有动作记录 —— 有信号被拒、手动操作失败或成交，都会出现在这里"
              : "这个区间没有记录"
        }
      />
    );
  } else {
    body = (
      <div className="zq-scroll">
        <table className="zq-rows" style={{ width: "100%", tableLayout: "fixed", fontSize: 12 }}>
          <colgroup>
            <col style={{ width: 80 }} />
            <col style={{ width: 52 }} />
            <col style={{ width: 48 }} />
            <col style={{ width: 205 }} />
            <col style={{ width: 98 }} />
            <col />
            <col style={{ width: 200 }} />
            <col style={{ width: 16 }} />
          </colgroup>
          <thead>
            <tr>
              {["时间", "结果", "类型", "标的 / 合约", "来源", "原因", "当时的数字", ""].map(
                (h, i) => (
                  <th key={i} style={{ textAlign: "left" }}>
                    {h}
                  </th>
                ),
              )}
            </tr>
          </thead>
          <WindowedList
            as="tbody"
            columns={8}
            items={rows}
            itemKey={logRowKey}
            estimateSize={24}
            renderItem={(r) => {
              const tone = toneColorOf(r.tone);
              return (
                <tr data-testid="log.row" onClick={() => setOpen(r)} style={{ cursor: "pointer" }}>
                  <td style={{ ...cell, fontSize: 11, color: colors.text3 }}>
                    {formatClockLocal(r.ts)}
                  </td>
                  <td style={{ ...cell, fontSize: 11, fontWeight: 600, color: tone }}>
                    {r.result_label}
                  </td>
                  <td style={{ ...cell, fontSize: 11 }}>{r.kind_label}</td>
                  <td style={{ ...cell, fontFamily: fonts.mono }}>
                    {r.symbol || r.code || "—"}
                    {r.symbol && r.code && <span style={{ color: colors.text4 }}> {r.code}</span>}
                  </td>
                  <td
                    style={{ ...cell, fontFamily: fonts.mono, fontSize: 10.5, color: colors.text4 }}
                  >
                    {r.source || "手动"}
                  </td>
                  <td style={{ ...cell, color: tone }}>
                    {r.reason_label}{" "}
                    {r.count > 1 && (
                      <Tag size="sm" tone="default">
                        {mergeTag(r.count)}
                      </Tag>
                    )}
                  </td>
                  <td style={{ ...cell, fontSize: 10.5, color: colors.text4 }}>
                    {logMetricsSummary(r)}
                  </td>
                  <td style={{ color: colors.text5 }}>›</td>
                </tr>
              );
            }}
          />
        </table>
      </div>
    );
  }

  return (
    <div
      data-testid="log"
      style={{ display: "flex", flexDirection: "column", gap: 12, maxWidth: 1280 }}
    >
      <div style={{ display: "grid", gridTemplateColumns: "repeat(4, minmax(0,1fr))", gap: 12 }}>
        {logTiles(reply?.stats).map((t) => (
          <LogStatTile key={t.label} {...t} />
        ))}
      </div>
      <Card>
        <SectionHeader
          title="交易动作日志"
          extra={
            <span style={{ display: "inline-flex", gap: 10, alignItems: "baseline" }}>
              {held?.stale && <StaleNote at={held.at} testId="log.stale" />}
              <span style={{ fontSize: 11, color: colors.text4 }} data-testid="log.count">
                {loading ? "加载中…" : headerCount(reply?.total, rows.length)}
              </span>
            </span>
          }
        />
        <div
          style={{
            display: "flex",
            alignItems: "center",
            gap: 10,
            marginBottom: 10,
            flexWrap: "wrap",
          }}
        >
          <Tabs
            variant="plain"
            items={[
              { value: "1", label: "今日" },
              { value: "7", label: "7 天" },
              { value: "30", label: "30 天" },
            ]}
            value={days}
            onChange={setDays}
          />
          <Tabs
            variant="plain"
            items={[
              { value: "", label: "全部" },
              { value: "reject", label: "被拒" },
              { value: "fail", label: "失败" },
              { value: "skip", label: "跳过" },
              { value: "fill", label: "成交" },
            ]}
            value={result}
            onChange={setResult}
          />
          <Select
            width={190}
            value={reason}
            onChange={setReason}
            options={[
              { value: "", label: "全部原因" },
              ...reasons.map((r) => ({ value: r.reason, label: `${r.label}（${r.count}）` })),
            ]}
          />
          <input
            className="input"
            placeholder="标的 / 合约代码"
            value={symbolText}
            onChange={(e) => setSymbolText(e.target.value)}
            style={{ width: 170, height: 28, fontFamily: fonts.mono }}
          />
          <span style={{ flex: 1 }} />
          {filtered && (
            <button
              type="button"
              style={{ fontSize: 11.5, color: colors.primarySoft }}
              onClick={() => {
                setResult("");
                setReason("");
                setSymbolText("");
              }}
            >
              清空筛选
            </button>
          )}
        </div>
        {body}
        <div style={{ fontSize: 10.5, color: colors.text5, marginTop: 10 }}>
          {
            "只记交易动作。行情链路的问题（数据滞后 / 无人成交）在「今日 · 运行自检」—— 两边分开，才不会互相掩护。同标的同原因 5 分钟内合并成一行，点开看全部。"
          }
        </div>
      </Card>
      {open && <TradeLogDrawer row={open} onClose={closeDrawer} />}
    </div>
  );
}
