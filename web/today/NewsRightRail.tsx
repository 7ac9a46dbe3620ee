import { useState } from "react";

import { formatAgo } from "../foundation/format";
import { listKeys } from "../foundation/listKeys";
import type { NewsDigest } from "../foundation/records";
import type { CalendarEvent } from "../foundation/replies";
import { colors, fonts } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { EmptyState } from "../foundation/ui/EmptyState";
import { calendarKindLabel, calendarRows, heatShares } from "./newsHub";
import { PillTabs } from "./PillTabs";

export function CalendarTitle({ text }: { text: string }) {
  return <div style={{ fontSize: 13, fontWeight: 600, marginBottom: 8 }}>{text}</div>;
}

const actualMarks: Readonly<Record<string, string>> = { ok: "◦ ", pending: "… " };

export function CalendarEventRow({ event, passed }: { event: CalendarEvent; passed: boolean }) {
  const high = event.importance === "high";
  const timeColor = passed ? colors.text5 : high ? colors.warn : colors.text3;
  const titleColor = passed ? colors.text3 : high ? colors.text1 : colors.text2;
  const kind = calendarKindLabel(event.kind);
  const actual = event.actual;
  const actualOk = actual?.status === "ok";
  return (
    <div
      data-testid={passed ? "news.calendar.passed" : "news.calendar.upcoming"}
      style={{
        display: "flex",
        gap: 8,
        padding: "5px 0",
        fontSize: 12,
        opacity: passed ? 0.92 : 1,
      }}
    >
      <span style={{ width: 78, flexShrink: 0, fontWeight: 600, color: timeColor }}>
        {event.at_cn}
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ display: "flex", alignItems: "center", gap: 6 }}>
          <span
            style={{
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
              color: titleColor,
              fontWeight: !passed && high ? 600 : 400,
            }}
          >
            {event.title}
          </span>
          {kind && <span style={{ fontSize: 10, color: colors.text4 }}>{kind}</span>}
          {passed && <span style={{ color: colors.down, fontWeight: 600 }}>已公布</span>}
        </div>
        {actual && (
          <div
            style={{
              fontSize: 11,
              color: actualOk ? colors.text1 : colors.text5,
              fontWeight: actualOk ? 500 : 400,
            }}
          >
            {actualMarks[actual.status] ?? "— "}
            {actual.text}
            {actual.source && actual.source !== "—" && ` · ${actual.source}`}
          </div>
        )}
        {!passed && event.products?.length > 0 && (
          <div style={{ fontSize: 11, color: colors.text4 }}>
            {event.products.join(" · ")}
            {event.note && ` —— ${event.note}`}
          </div>
        )}
      </div>
    </div>
  );
}

export function FinanceCalendarPanel({
  events,
  note,
}: {
  events: readonly CalendarEvent[] | null;
  note: string | null;
}) {
  let body;
  if (!events) body = <div style={{ fontSize: 12, color: colors.text5 }}>加载中…</div>;
  else if (note) body = <div style={{ fontSize: 12, color: colors.warn }}>{note}</div>;
  else if (!events.length) {
    body = (
      <div style={{ fontSize: 12, color: colors.text4 }}>
        日历上还没有事件。事件表在
        <code style={{ fontFamily: fonts.mono }}> config/calendars/events.yaml </code>
        手工维护 —— 宁缺勿编。
      </div>
    );
  } else {
    const { passed, upcoming } = calendarRows(events);
    body = (
      <>
        {passed.map((e, i) => (
          <CalendarEventRow key={`p${i}`} event={e} passed />
        ))}
        {passed.length > 0 && upcoming.length > 0 && (
          <div
            data-testid="news.calendar.divider"
            style={{ height: 1, background: colors.line, margin: "4px 0" }}
          />
        )}
        {upcoming.map((e, i) => (
          <CalendarEventRow key={`u${i}`} event={e} passed={false} />
        ))}
      </>
    );
  }
  return (
    <Card pad={14}>
      <div data-testid="news.calendar">
        <CalendarTitle text="财经日历" />
        {body}
      </div>
    </Card>
  );
}

type SideTab = "hot" | "kw" | "later";

const sideTabs: readonly [SideTab, string][] = [
  ["hot", "今日提及"],
  ["kw", "关注词"],
  ["later", "稍后读"],
];

const rankLook = (i: number) =>
  i < 3
    ? { background: "rgba(245,165,36,0.16)", color: colors.warn }
    : { background: colors.block, color: colors.text4 };

export function NewsRightRail({
  digest,
  events,
  eventsNote,
}: {
  digest: NewsDigest;
  events: readonly CalendarEvent[] | null;
  eventsNote: string | null;
}) {
  const [tab, setTab] = useState<SideTab>("hot");
  const hotspots = digest.hotspots;
  const shares = heatShares(hotspots);
  const keywordKeys = listKeys(digest.keyword_hits.map((k) => k.keyword));
  const laterKeys = listKeys(digest.read_later.map((item) => item.id));
  return (
    <div style={{ display: "flex", flexDirection: "column", gap: 12 }}>
      <FinanceCalendarPanel events={events} note={eventsNote} />
      <Card pad={14}>
        <PillTabs tabs={sideTabs} value={tab} onChange={setTab} fontSize={11.5} marginBottom={10} />
        <div data-testid="news.side" style={{ fontSize: 12 }}>
          {tab === "hot" &&
            (hotspots.length === 0 ? (
              <EmptyState text="本轮没提取到品种或主题标签" />
            ) : (
              <>
                {hotspots.map((h, i) => (
                  <div key={i} style={{ display: "flex", gap: 8, padding: "4px 0" }}>
                    <span
                      style={{
                        width: 16,
                        height: 16,
                        flexShrink: 0,
                        borderRadius: 4,
                        display: "grid",
                        placeItems: "center",
                        fontSize: 10,
                        ...rankLook(i),
                      }}
                    >
                      {i + 1}
                    </span>
                    <div style={{ flex: 1, minWidth: 0 }}>
                      <div style={{ color: colors.text2, overflowWrap: "anywhere" }}>{h.title}</div>
                      <div
                        data-testid="news.heatBar"
                        style={{
                          marginTop: 3,
                          height: 3,
                          borderRadius: 2,
                          width: `${(shares[i] ?? 0) * 100}%`,
                          background: i < 3 ? colors.warn : colors.text4,
                        }}
                      />
                    </div>
                  </div>
                ))}
                <div style={{ marginTop: 6, fontSize: 10.5, color: colors.text5 }}>
                  按被提及次数排 —— 不是阅读热度，源站不给我们阅读量。
                </div>
              </>
            ))}
          {tab === "kw" &&
            (digest.keyword_hits.length === 0 ? (
              <EmptyState text="本轮没命中任何关注词 —— 关注词在配置里，不在这页改" />
            ) : (
              digest.keyword_hits.map((k, i) => (
                <div key={keywordKeys[i]} style={{ display: "flex", gap: 8, padding: "4px 0" }}>
                  <span style={{ flex: 1, color: colors.text2 }}>{k.keyword}</span>
                  <span
                    style={{
                      padding: "0 6px",
                      borderRadius: 5,
                      color: colors.cyan,
                      background: "rgba(53,214,200,0.12)",
                    }}
                  >
                    {k.count ?? "—"} 条
                  </span>
                </div>
              ))
            ))}
          {tab === "later" &&
            (digest.read_later.length === 0 ? (
              <EmptyState text="稍后读为空" />
            ) : (
              digest.read_later.map((item, i) => (
                <div key={laterKeys[i]} style={{ padding: "5px 0" }}>
                  <div style={{ color: colors.text2, overflowWrap: "anywhere" }}>{item.title}</div>
                  <div style={{ fontSize: 11, color: colors.text5 }}>
                    {item.channel || item.source || "来源未知"} · {formatAgo(item.published_at)}
                  </div>
                </div>
              ))
            ))}
        </div>
      </Card>
    </div>
  );
}
