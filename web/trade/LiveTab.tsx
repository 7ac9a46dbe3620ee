import { formatNumber } from "../foundation/format";
import type { MetaInfo, Signal, SymbolInfo } from "../foundation/records";
import { colors, radii } from "../foundation/theme";
import { Select, type SelectOption } from "../foundation/ui/Select";
import { Tabs } from "../foundation/ui/Tabs";
import { KlineChart } from "./chart/KlineChart";
import type { PosMark } from "./grid/MiniChart";
import { lastChangeText } from "./deskData";
import { WatchGrid } from "./grid/WatchGrid";
import type { LineEditHandlers } from "./lines/lineEdits";
import type { PositionLine } from "./lines/positionLines";
import { SignalRail } from "./rail/SignalRail";
import type { SignalRail as RailState } from "./rail/useSignalRail";
import type { SignalPulse } from "./signalPulse";
import type { ChartData } from "./useChartData";

export interface LiveTabProps {
  meta: MetaInfo | null;
  symbol: string;
  symbolMeta: SymbolInfo | undefined;
  timeframe: string;
  symbolOptions: readonly SelectOption[];
  timeframeOptions: readonly SelectOption[];
  onSymbol: (uid: string) => void;
  onTimeframe: (tf: string) => void;
  chart: ChartData;
  selected: string | null;
  onPickMarker: (key: string) => void;
  gridOpen: boolean;
  onToggleGrid: () => void;
  onOpenSymbol: (uid: string) => void;
  pulse: SignalPulse;
  posMarks: Readonly<Record<string, PosMark>>;
  posLines: readonly PositionLine[];
  lineEdits: LineEditHandlers | undefined;
  showDrawButton: boolean;
  drawMode: boolean;
  onToggleDraw: () => void;
  lineError: string;
  lineMessage: string;
  hasOptionPositions: boolean;
  rail: RailState;
  onFocusSignal: (signal: Signal) => void;
  railScrollTo: string | null;
  onRailScrolled: () => void;
}

const readOnlyNote =
  "后端当前是独立只读模式，没有接行情。用 scripts/watch.py --web 启动后这里才有实时数据。";

function hintText(p: LiveTabProps): string {
  if (!p.meta?.live) return "只读模式 · 无实时行情";
  if (p.drawMode) {
    return "在图上按住并上下拖，松手就成一条线：落在现价下方是止损、上方是止盈（认沽反过来）。Esc 取消。";
  }
  if (p.posLines.length > 0) {
    return '线可以直接拖：拖动只改线，松手才落库。点一下某条线，能改它"平多少"或者删掉它（只删这一条）；越界会被后端拒绝并弹回。';
  }
  if (p.hasOptionPositions) {
    return "点「✚ 画线」在图上拖出止损/止盈（新线默认全平，画完点它可改成平 1/3、1/2），或点下方持仓行的品种名去看它的 K 线。";
  }
  return "点图中的标记可反选右栏信号；点预警组格子的标的名切回主图。";
}

const smallButton = {
  height: 26,
  padding: "0 10px",
  borderRadius: radii.btn,
  fontSize: 12,
  whiteSpace: "nowrap",
} as const;

export function LiveTab(p: LiveTabProps) {
  const { chart } = p;
  const bars = chart.pair === `${p.symbol}|${p.timeframe}` ? chart.bars : [];
  const last = bars[bars.length - 1];
  const prev = bars[bars.length - 2];
  const edits = p.lineEdits;

  return (
    <div
      style={{ display: "grid", gridTemplateColumns: "minmax(0,1fr) 320px", flex: 1, minHeight: 0 }}
    >
      <div
        style={{
          display: "flex",
          flexDirection: "column",
          gap: 8,
          padding: "10px 14px 10px 16px",
          minWidth: 0,
          minHeight: 0,
        }}
      >
        {!p.gridOpen && (
          // At the narrowest window the buttons take a second line rather than leave the column.
          <div
            style={{
              display: "flex",
              flexWrap: "wrap",
              alignItems: "center",
              columnGap: 12,
              rowGap: 6,
              minHeight: 32,
            }}
          >
            <Select width={150} value={p.symbol} options={p.symbolOptions} onChange={p.onSymbol} />
            <span
              data-testid="live.close"
              className="tnum"
              style={{ fontSize: 17, fontWeight: 700, color: colors.text1 }}
            >
              {last ? formatNumber(last.close) : "—"}
            </span>
            <span
              className="tnum"
              style={{
                fontSize: 12,
                color: last && prev && last.close >= prev.close ? colors.up : colors.down,
              }}
            >
              {lastChangeText(bars)}
            </span>
            <span style={{ flex: 1 }} />
            <Tabs
              variant="plain"
              items={p.timeframeOptions.map((o) => ({ value: o.value, label: o.label }))}
              value={p.timeframe}
              onChange={p.onTimeframe}
            />
            {p.showDrawButton && (
              <button
                type="button"
                data-testid="live.draw"
                title="在图上按住并上下拖，松手即成止损/止盈线（线在现价哪一侧就是哪条）"
                onClick={p.onToggleDraw}
                style={{
                  ...smallButton,
                  color: p.drawMode ? "#fff" : colors.primarySoft,
                  background: p.drawMode ? colors.primary : colors.block,
                }}
              >
                {p.drawMode ? "✚ 拖住不放（Esc 取消）" : "✚ 画线"}
              </button>
            )}
            <button
              type="button"
              data-testid="live.gridButton"
              title="九宫格：预警组九个标的同一周期同屏（主图上按 Esc 也能回来）"
              onClick={p.onToggleGrid}
              style={{ ...smallButton, color: colors.text2, background: colors.block }}
            >
              ▦ 九宫格
            </button>
          </div>
        )}
        {p.gridOpen ? (
          <WatchGrid
            onOpenSymbol={p.onOpenSymbol}
            live={p.pulse}
            posMarks={p.posMarks}
            onExitGrid={p.onToggleGrid}
          />
        ) : (
          <>
            {chart.quality !== null && (
              <div
                data-testid="live.quality"
                style={{
                  display: "flex",
                  gap: 8,
                  padding: "6px 10px",
                  borderRadius: 8,
                  fontSize: 12,
                  background: "rgba(245,165,36,0.07)",
                  border: "1px solid rgba(245,165,36,0.18)",
                  color: colors.warn,
                }}
              >
                <span>数据不可信</span>
                {chart.quality && <span style={{ color: colors.text4 }}>{chart.quality}</span>}
                <span style={{ color: colors.text5 }}>· 已停止计算均线与 MACD</span>
              </div>
            )}
            <KlineChart
              symbol={p.symbol}
              timeframe={p.timeframe}
              bars={bars}
              markers={chart.markers}
              fills={chart.fills}
              trades={chart.trades}
              dropped={chart.dropped}
              total={chart.total}
              symbolMeta={p.symbolMeta}
              selected={p.selected}
              loading={chart.loading}
              note={p.meta && !p.meta.live ? readOnlyNote : null}
              maLines={chart.maLines}
              vmaLines={chart.vmaLines}
              refLines={chart.refLines}
              macd={chart.macd}
              timeshare={p.timeframe === "分时"}
              intraday={chart.intraday}
              posLines={p.posLines}
              drawMode={p.drawMode}
              onPickMarker={p.onPickMarker}
              onPosLineMove={edits?.onPosLineMove}
              onPosLineDelete={edits?.onPosLineDelete}
              onPosLineRatio={edits?.onPosLineRatio}
              onPosLineCreate={edits?.onPosLineCreate}
            />
            {p.lineError && (
              <div data-testid="live.lineError" style={{ color: colors.up, fontSize: 12 }}>
                设线失败：{p.lineError}
              </div>
            )}
            {p.lineMessage && (
              <div data-testid="live.lineMessage" style={{ color: colors.ok, fontSize: 12 }}>
                {p.lineMessage}
              </div>
            )}
            <div data-testid="live.hint" style={{ color: colors.text5, fontSize: 11 }}>
              {hintText(p)}
            </div>
          </>
        )}
      </div>
      <SignalRail
        rail={p.rail}
        symbolOptions={p.symbolOptions}
        selected={p.selected}
        onFocus={p.onFocusSignal}
        scrollTo={p.railScrollTo}
        onScrolled={p.onRailScrolled}
      />
    </div>
  );
}
