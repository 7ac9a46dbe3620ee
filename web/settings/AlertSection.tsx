import { useId } from "react";

import type { Prefs } from "../foundation/replies";
import { colors, radii } from "../foundation/theme";
import { Card } from "../foundation/ui/Card";
import { CardHead } from "./CardHead";
import {
  alertLevelOptions,
  alertScopeOptions,
  badgeModeOptions,
  quietAllowOptions,
  toggleAlertLevel,
} from "./prefsForm";
import { SegmentedControl } from "./SegmentedControl";
import { SettingRow } from "./SettingRow";
import { ToggleSwitch } from "./ToggleSwitch";

export interface AlertSectionProps {
  /** The working copy; null while the engine's preferences have never been read. */
  prefs: Prefs | null;
  edit: (patch: Partial<Prefs>) => void;
}

const timeField = {
  height: 28,
  padding: "0 8px",
  fontSize: 12.5,
  color: colors.text1,
  background: colors.canvas,
  border: `1px solid ${colors.line}`,
  borderRadius: radii.btn,
  colorScheme: "dark",
} as const;

export function AlertSection({ prefs, edit }: AlertSectionProps) {
  const quietSwitch = useId();
  if (!prefs) {
    return (
      <div
        role="note"
        style={{
          padding: "10px 12px",
          borderRadius: radii.card,
          fontSize: 12,
          color: colors.warn,
          background: "rgba(245,165,36,0.10)",
        }}
      >
        没读到引擎上的设置，下面是默认值 —— 可能不是你设过的那份。
      </div>
    );
  }
  const scope = alertScopeOptions.find((o) => o.value === prefs.alert_scope);
  const quiet = prefs.quiet_hours;
  const onlyOne = prefs.alert_levels.length === 1;
  return (
    <>
      <Card>
        <CardHead title="未读算哪些">
          角标、预警列表头、铃铛用的是同一个数 —— 这里改了，三处一起变。
        </CardHead>
        <SettingRow title="范围" desc={scope?.desc}>
          <SegmentedControl
            value={prefs.alert_scope}
            options={alertScopeOptions}
            onChange={(alert_scope) => edit({ alert_scope })}
          />
        </SettingRow>
        <SettingRow
          title="提醒档位"
          desc="不选中的档位不计入未读。至少留一个 —— 全关掉和引擎没在工作长得一样。"
        >
          {alertLevelOptions.map((option) => {
            const chosen = prefs.alert_levels.includes(option.value);
            const locked = chosen && onlyOne;
            return (
              <button
                key={option.value}
                type="button"
                aria-pressed={chosen}
                disabled={locked}
                onClick={() =>
                  edit({ alert_levels: toggleAlertLevel(prefs.alert_levels, option.value) })
                }
                style={{
                  height: 26,
                  minWidth: 44,
                  padding: "0 10px",
                  borderRadius: 7,
                  fontSize: 12,
                  background: chosen ? colors.primary : colors.block,
                  color: chosen ? "#fff" : colors.text3,
                  fontWeight: chosen ? 700 : 400,
                  ...(locked && { opacity: 0.7, cursor: "not-allowed" }),
                }}
              >
                {option.label}
              </button>
            );
          })}
        </SettingRow>
      </Card>
      <Card>
        <CardHead title="角标">
          角标在手机底栏上。这项设在这里也生效 —— 两边读的是同一份设置。
        </CardHead>
        <SettingRow title="显示方式" desc="不想被数字追着就换成圆点；关掉之后只有预警中心里能看到">
          <SegmentedControl
            value={prefs.badge_mode}
            options={badgeModeOptions}
            onChange={(badge_mode) => edit({ badge_mode })}
          />
        </SettingRow>
      </Card>
      <Card>
        <CardHead title="静默时段">
          这段时间角标不亮，预警照常记录、照常排序。现在没有推送通道， 静默只影响角标 ——
          真要找你的时候不会因为设了静默就漏掉。
        </CardHead>
        <SettingRow
          title="启用"
          htmlFor={quietSwitch}
          desc={quiet.enabled ? `${quiet.start} – ${quiet.end}` : "关着。开了以后这段时间角标不亮"}
        >
          <ToggleSwitch
            id={quietSwitch}
            label="静默时段"
            on={quiet.enabled}
            onChange={(enabled) => edit({ quiet_hours: { ...quiet, enabled } })}
          />
        </SettingRow>
        {quiet.enabled && (
          <>
            <SettingRow title="起止">
              <input
                type="time"
                aria-label="静默开始"
                value={quiet.start}
                onChange={(e) =>
                  e.target.value && edit({ quiet_hours: { ...quiet, start: e.target.value } })
                }
                style={timeField}
              />
              <span style={{ fontSize: 12, color: colors.text3 }}>到</span>
              <input
                type="time"
                aria-label="静默结束"
                value={quiet.end}
                onChange={(e) =>
                  e.target.value && edit({ quiet_hours: { ...quiet, end: e.target.value } })
                }
                style={timeField}
              />
            </SettingRow>
            <SettingRow title="静默期间放行" desc="按市场时区（东八区）判断，不是服务器本地时间">
              <SegmentedControl
                value={prefs.quiet_allow}
                options={quietAllowOptions}
                onChange={(quiet_allow) => edit({ quiet_allow })}
              />
            </SettingRow>
          </>
        )}
      </Card>
      <div style={{ fontSize: 11.5, color: colors.text4 }}>
        这些设置存在引擎上，手机端打开就是同一份。改完点底部「保存」才生效。
      </div>
    </>
  );
}
