import { Icon, type IconProps } from "./Icon";

type DrawnIconProps = Omit<IconProps, "children">;

export function IconToday(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <rect x="3.5" y="5" width="17" height="15.5" rx="2.5" />
      <path d="M3.5 9.5h17M8 3v4M16 3v4" />
      <path d="m9 14.8 2.1 2.1 4-4.2" />
    </Icon>
  );
}

export function IconChat(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <path d="M20.5 12a7.5 7.5 0 0 1-10.9 6.7L4 20l1.4-4.6A7.5 7.5 0 1 1 20.5 12Z" />
      <path d="M9 10.5h6M9 13.8h4" />
    </Icon>
  );
}

export function IconTrade(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <path d="M3.5 20.5h17" />
      <path d="M7 17v-5M12 17V7M17 17v-8" />
    </Icon>
  );
}

export function IconNews(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <path d="M17 20H6a2.5 2.5 0 0 1-2.5-2.5V5.5A1.5 1.5 0 0 1 5 4h10.5A1.5 1.5 0 0 1 17 5.5V20Z" />
      <path d="M17 9h2a1.5 1.5 0 0 1 1.5 1.5v7a2.5 2.5 0 0 1-5 0" />
      <path d="M7 8h6M7 11.5h6M7 15h4" />
    </Icon>
  );
}

export function IconResearch(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <circle cx="10.5" cy="10.5" r="6.5" />
      <path d="m15.5 15.5 5 5" />
      <path d="M8 12.5v-2M10.5 12.5v-4.5M13 12.5v-3" />
    </Icon>
  );
}

export function IconSearch({ strokeWidth = 2, ...props }: DrawnIconProps) {
  return (
    <Icon strokeWidth={strokeWidth} {...props}>
      <circle cx="11" cy="11" r="6.5" />
      <path d="m16 16 4.5 4.5" />
    </Icon>
  );
}

export function IconRefresh(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <path d="M20 12a8 8 0 1 1-2.35-5.65" />
      <path d="M20 4v4.5h-4.5" />
    </Icon>
  );
}

export function IconChip(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <rect x="6" y="6" width="12" height="12" rx="2" />
      <rect x="9.5" y="9.5" width="5" height="5" rx="0.8" />
      <path d="M9.5 2.5V6M14.5 2.5V6M9.5 18v3.5M14.5 18v3.5M2.5 9.5H6M2.5 14.5H6M18 9.5h3.5M18 14.5h3.5" />
    </Icon>
  );
}

export function IconDatabase(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <ellipse cx="12" cy="5.5" rx="7.5" ry="2.5" />
      <path d="M4.5 5.5v13c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5v-13" />
      <path d="M4.5 12c0 1.4 3.4 2.5 7.5 2.5s7.5-1.1 7.5-2.5" />
    </Icon>
  );
}

export function IconSettings(props: DrawnIconProps) {
  return (
    <Icon {...props}>
      <circle cx="12" cy="12" r="3" />
      <path d="M18.7 10.1 21 10.2 21 13.8 18.7 13.9 18.1 15.4 19.6 17.1 17.1 19.6 15.4 18.1 13.9 18.7 13.8 21 10.2 21 10.1 18.7 8.6 18.1 6.9 19.6 4.4 17.1 5.9 15.4 5.3 13.9 3 13.8 3 10.2 5.3 10.1 5.9 8.6 4.4 6.9 6.9 4.4 8.6 5.9 10.1 5.3 10.2 3 13.8 3 13.9 5.3 15.4 5.9 17.1 4.4 19.6 6.9 18.1 8.6Z" />
    </Icon>
  );
}
