import { useEffect, useReducer, useRef, useState } from "react";

import { api } from "../../foundation/api";
import {
  failureStatus,
  refusalText,
  type Failure,
  type Outcome,
} from "../../foundation/connection";
import type { SpreadBoard, SpreadDef } from "../../foundation/replies";
import { SpreadSaveQueue, STORED, storedDefs, type SpreadEdit } from "./spreadSaves";

export interface SpreadSaves {
  /** The list the editor shows: the engine's with the edits not yet stored; null when not loaded. */
  defs: SpreadDef[] | null;
  saving: boolean;
  error: string;
  edit: (edit: SpreadEdit) => void;
  restore: () => void;
}

/** The engine took the write (a 2xx status), but answered nothing this page can read. */
function takenUnread(failure: Failure): boolean {
  const status = failureStatus(failure);
  return status !== null && status >= 200 && status < 300;
}

/**
 * A save's answer as a board: a refusal in the engine's words carries no list. One taken without
 * a board (204, an empty 200, a 200 that says ok and nothing more, or one whose body cannot be
 * read) is done: the board is read again to show what it now holds.
 */
async function boardOf(
  sent: Outcome<SpreadBoard | null>,
): Promise<SpreadBoard | null | typeof STORED> {
  const taken = sent.ok
    ? sent.data === null || (sent.data.ok === true && !storedDefs(sent.data))
    : takenUnread(sent.failure);
  if (taken) {
    const board = await api.spreads();
    return storedDefs(board) ? board : STORED;
  }
  if (sent.ok) return sent.data;
  const error = refusalText(sent.failure);
  return error === null ? null : { ok: false, error, pairs: [], skipped: [] };
}

/**
 * The spread editor's saves for the board on screen; answered boards go to `onBoard`, and
 * `onStored` hears of a save or restore the engine took without one.
 */
export function useSpreadSaves(
  board: SpreadBoard | null,
  onBoard: (board: SpreadBoard) => void,
  onStored: () => void = () => {},
): SpreadSaves {
  const [, changed] = useReducer((n: number) => n + 1, 0);
  const onBoardRef = useRef(onBoard);
  onBoardRef.current = onBoard;
  const onStoredRef = useRef(onStored);
  onStoredRef.current = onStored;
  const [queue] = useState(() => {
    const answer = (reply: SpreadBoard | null | typeof STORED) => {
      if (reply === STORED) onStoredRef.current();
      return reply;
    };
    return new SpreadSaveQueue(
      {
        save: async (list) => answer(await boardOf(await api.saveSpreadDefs(list))),
        restore: async () => answer(await boardOf(await api.resetSpreadDefs())),
      },
      (b) => onBoardRef.current(b),
      changed,
    );
  });
  useEffect(() => {
    queue.setOpen(true);
    return () => queue.setOpen(false);
  }, [queue]);

  // A board loaded or reloaded by the frame is the engine's latest word too.
  const seen = useRef<SpreadBoard | null | undefined>(undefined);
  if (seen.current !== board) {
    seen.current = board;
    queue.setConfirmed(storedDefs(board));
  }

  return {
    defs: queue.list(),
    saving: queue.saving,
    error: queue.error,
    edit: (e) => queue.edit(e),
    restore: () => queue.restore(),
  };
}
