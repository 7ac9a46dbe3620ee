import { useEffect, useRef, useState, type CSSProperties } from "react";

import { api } from "../../foundation/api";
import type {
  AshareKlineReply,
  AshareSector,
  AshareStocksReply,
  DailyBar,
} from "../../foundation/replies";
import { listKeys } from "../../foundation/listKeys";
import { colors, fonts } from "../../foundation/theme";
import { SvgKline } from "../kline/SvgKline";
import { marketChangeColor, marketFormatNumber, marketFormatPct } from "../market/marketFormat";
import { chartPanel, EmptyNote, ellipsis, toggleLook } from "../market/marketUi";
import {
  ashareKlineLimit,
  ashareKlinePeriods,
  ashareRanges,
  ashareRefreshMs,
  ashareStocksLimit,
  formatClockHM,
  formatFundFlow,
  minAshareBars,
} from "./ashareData";

interface KlineResult {
  name: string;
  bars: DailyBar[];
  source: string;
  asOf: number;
  stale: boolean;
  error: string;
}

interface StocksResult {
  total: number;
  stocks: AshareStocksReply["stocks"];
  source: string;
  error: string;
}

const noKline: KlineResult = { name: "", bars: [], source: "", asOf: 0, stale: false, error: "" };
const noStocks: StocksResult = { total: 0, stocks: [], source: "", error: "" };

// A read the engine did not answer is a failure too, not a sector without data.
const notRead = "取数失败";

function klineResult(reply: AshareKlineReply | null): KlineResult {
  if (!reply) return { ...noKline, error: notRead };
  return {
    name: reply.name ?? "",
    bars: reply.bars ?? [],
    source: reply.source ?? "",
    asOf: reply.as_of ?? 0,
    stale: reply.stale ?? false,
    error: reply.ok ? "" : reply.error || notRead,
  };
}

function stocksResult(reply: AshareStocksReply | null): StocksResult {
  if (!reply) return { ...noStocks, error: notRead };
  const stocks = reply.stocks ?? [];
  return {
    total: reply.total ?? stocks.length,
    stocks,
    source: reply.source ?? "",
    error: reply.ok ? "" : reply.error || notRead,
  };
}

const chip: CSSProperties = {
  padding: "2px 8px",
  borderRadius: 7,
  background: colors.block,
  fontSize: 11,
  color: colors.text3,
  fontFamily: fonts.mono,
};

const dash = (v: number | null | undefined) => (typeof v === "number" ? String(v) : "--");

export function AshareSectorDetail({ sector }: { sector: AshareSector | null }) {
  const [klt, setKlt] = useState("101");
  const [range, setRange] = useState(120);
  const [kline, setKline] = useState<KlineResult>(noKline);
  const [stocks, setStocks] = useState<StocksResult>(noStocks);
  const [loading, setLoading] = useState(false);
  // Counts presses of the period buttons: pressing the period shown asks for it again.
  const [asks, setAsks] = useState(0);
  // The sector and period the results on screen were read for.
  const shownFor = useRef("");
  const code = sector?.code ?? "";

  useEffect(() => {
    if (!code) {
      shownFor.current = "";
      return;
    }
    const key = `${code} ${klt}`;
    let current = true;
    const fetchBoth = () =>
      Promise.all([
        api.ashareKline(code, klt, ashareKlineLimit),
        api.ashareStocks(code, ashareStocksLimit),
      ]);
    // A read again of what is shown only replaces what it got right; a failed one keeps the view.
    const keepGood = (k: AshareKlineReply | null, s: AshareStocksReply | null) => {
      if (k?.ok) setKline(klineResult(k));
      if (s?.ok) setStocks(stocksResult(s));
    };
    setLoading(true);
    void fetchBoth().then(([k, s]) => {
      if (!current) return;
      if (shownFor.current === key) keepGood(k, s);
      else {
        setKline(klineResult(k));
        setStocks(stocksResult(s));
        shownFor.current = key;
      }
      setLoading(false);
    });
    const timer = setInterval(() => {
      if (document.visibilityState !== "visible") return;
      void fetchBoth().then(([k, s]) => {
        if (current) keepGood(k, s);
      });
    }, ashareRefreshMs);
    return () => {
      current = false;
      clearInterval(timer);
    };
  }, [code, klt, asks]);

  if (!sector) return <EmptyNote big text="左侧选一个板块" />;

  const error = kline.error || stocks.error;
  const shown = kline.bars.slice(-range);

  return (
    <div data-testid="ashare.detail" style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", alignItems: "center", flexWrap: "wrap", gap: 8 }}>
        <b style={{ fontSize: 15 }}>{sector.name}</b>
        <span style={{ fontFamily: fonts.mono, fontSize: 14 }}>
          {marketFormatNumber(sector.price, 2)}
        </span>
        <span
          style={{ fontFamily: fonts.mono, fontSize: 13, color: marketChangeColor(sector.chg) }}
        >
          {marketFormatPct(sector.chg)}
        </span>
        <span style={chip}>{`主力净流入 ${formatFundFlow(sector.main_in)}`}</span>
        <span style={chip}>{`涨/跌 ${dash(sector.up)}/${dash(sector.down)}`}</span>
        <span style={{ ...chip, color: colors.text5 }}>
          {sector.ts ? `报价 ${formatClockHM(sector.ts)}` : ""}
        </span>
        {kline.stale && (
          <span
            data-testid="ashare.stale"
            title="东财此刻取不到，展示的是上一次成功拉到的整份 K 线；末根可能旧"
            style={{ ...chip, color: "#E6C07B" }}
          >
            {`K线缓存 · 截至 ${formatClockHM(kline.asOf)}`}
          </span>
        )}
        <span style={{ flex: 1 }} />
        <span
          title="东财标称延时的行情接口，实测与实时接口一致"
          style={{ fontSize: 10.5, color: colors.text5 }}
        >
          {kline.source}
        </span>
      </div>

      <div style={chartPanel}>
        <div style={{ display: "flex", alignItems: "center", gap: 4, marginBottom: 6 }}>
          {ashareKlinePeriods.map((p) => (
            <button
              key={p.klt}
              type="button"
              aria-pressed={klt === p.klt}
              onClick={() => {
                setKlt(p.klt);
                setAsks((n) => n + 1);
              }}
              style={{ ...toggleLook(klt === p.klt, 22), border: "none" }}
            >
              {p.label}
            </button>
          ))}
          <span style={{ width: 1, height: 14, background: colors.line, margin: "0 6px" }} />
          {ashareRanges.map((r) => (
            <button
              key={r.count}
              type="button"
              aria-pressed={range === r.count}
              onClick={() => setRange(r.count)}
              style={{ ...toggleLook(range === r.count, 22), border: "none" }}
            >
              {r.label}
            </button>
          ))}
          <span style={{ flex: 1 }} />
          {loading && <span style={{ fontSize: 11, color: colors.text4 }}>取数中…</span>}
        </div>
        {/* Above a failure too: the user may ask for another period, or the same one again. */}
        {error ? (
          <div
            data-testid="ashare.error"
            style={{ padding: 28, textAlign: "center", fontSize: 12.5, color: colors.warn }}
          >
            {error}
            <div style={{ marginTop: 6, fontSize: 11.5, color: colors.text4 }}>
              东财接口被限流或不可达。稍后自动重试，或切别的板块。
            </div>
          </div>
        ) : (
          <div style={{ height: 300 }}>
            {shown.length >= minAshareBars ? (
              <SvgKline
                bars={shown}
                visible={shown.length}
                digits={(sector.price ?? 0) >= 1000 ? 1 : 2}
              />
            ) : (
              <EmptyNote
                text={
                  kline.bars.length === 0
                    ? "还没有 K 线数据"
                    : "这个周期的数据不足 20 根，画不出形态"
                }
              />
            )}
          </div>
        )}
      </div>
      {!error && <ConstituentList result={stocks} />}
    </div>
  );
}

function ConstituentList({ result }: { result: StocksResult }) {
  const keys = listKeys(result.stocks.map((s) => s.code));
  const row: CSSProperties = {
    display: "grid",
    gridTemplateColumns: "64px 1fr 70px 70px 80px",
    alignItems: "center",
    gap: 8,
    height: 26,
    padding: "0 10px",
    fontSize: 12,
  };
  return (
    <div
      data-testid="ashare.stocks"
      style={{ height: 200, overflowY: "auto", background: colors.surface, borderRadius: 10 }}
    >
      <div
        style={{
          position: "sticky",
          top: 0,
          padding: "6px 10px",
          background: colors.surface,
          fontSize: 11.5,
          color: colors.text3,
        }}
      >
        成分股 <span className="mono">{result.total}</span> 只 · 按涨跌排
      </div>
      {result.stocks.length === 0 && <EmptyNote text="还没有成分股数据" />}
      {result.stocks.map((s, i) => (
        <div key={keys[i]} style={row}>
          <span style={{ fontFamily: fonts.mono, color: colors.text4 }}>{s.code}</span>
          <span style={{ ...ellipsis, color: colors.text2 }}>{s.name}</span>
          <span style={{ fontFamily: fonts.mono, textAlign: "right" }}>
            {marketFormatNumber(s.price, 2)}
          </span>
          <span
            style={{ fontFamily: fonts.mono, textAlign: "right", color: marketChangeColor(s.chg) }}
          >
            {marketFormatPct(s.chg)}
          </span>
          <span
            style={{
              fontFamily: fonts.mono,
              textAlign: "right",
              color: marketChangeColor(s.main_in),
            }}
          >
            {formatFundFlow(s.main_in)}
          </span>
        </div>
      ))}
    </div>
  );
}
