import type { ReactNode } from "react";

import { colors, radii } from "../../foundation/theme";
import { FooterButton } from "./formParts";
import { Overlay } from "./Overlay";

export interface DangerDialogProps {
  /** Names the dialog and heads it, before the account's name. */
  title: string;
  username: string;
  note: string;
  dim: string;
  width: number;
  running: boolean;
  error: string;
  confirmLabel: string;
  runningLabel: string;
  canConfirm: boolean;
  onConfirm: () => void;
  onClose: () => void;
  children: ReactNode;
}

/** The frame of an irreversible account action: heading, body, error, cancel and confirm. */
export function DangerDialog(props: DangerDialogProps) {
  const { running, onClose } = props;
  return (
    <Overlay
      dim={props.dim}
      zIndex={80}
      busy={running}
      onClose={onClose}
      align="center"
      label={props.title}
    >
      <div
        style={{
          width: props.width,
          display: "flex",
          flexDirection: "column",
          gap: 12,
          padding: 18,
          background: colors.card,
          border: `1px solid ${colors.lineStrong}`,
          borderRadius: radii.cardLg,
        }}
      >
        <div>
          <div style={{ fontSize: 14, fontWeight: 700, color: colors.text1 }}>
            {props.title} · {props.username}
          </div>
          <div style={{ marginTop: 4, fontSize: 12, color: colors.text3 }}>{props.note}</div>
        </div>
        {props.children}
        {props.error && <div style={{ fontSize: 12, color: colors.up }}>{props.error}</div>}
        <div style={{ display: "flex", gap: 8 }}>
          <FooterButton tone="plain" disabled={running} onClick={onClose}>
            取消
          </FooterButton>
          <FooterButton
            tone="danger"
            disabled={!props.canConfirm || running}
            onClick={props.onConfirm}
          >
            {running ? props.runningLabel : props.confirmLabel}
          </FooterButton>
        </div>
      </div>
    </Overlay>
  );
}
