import { decode, sentFor, writeBack } from "../../foundation/decode";
import { SpreadDef, type SpreadBoard } from "../../foundation/replies";
import { newPairId, saveOutcome } from "./spreadDefs";

/** One change the user made, kept apart from the list it was made on. */
export type SpreadEdit =
  | { op: "add"; def: SpreadDef }
  | { op: "change"; id: string; change: Partial<Omit<SpreadDef, "id">> }
  | { op: "remove"; id: string };

type Step = SpreadEdit | { op: "restore" };

/** The stored definitions of a board; null when the reply carried none (not loaded, not empty). */
export const storedDefs = (board: SpreadBoard | null | undefined): SpreadDef[] | null =>
  board && Array.isArray(board.defs) ? board.defs : null;

/** A definition as it goes back to the engine. */
export type SentSpreadDef = Readonly<Record<keyof SpreadDef, unknown>>;

interface Played {
  def: SpreadDef;
  /** The engine's definition it was made from; null for one added here. */
  from: SpreadDef | null;
}

function play(list: readonly SpreadDef[], edits: readonly Step[]): Played[] {
  let out: Played[] = list.map((def) => ({ def, from: def }));
  for (const e of edits) {
    if (e.op === "add") {
      const defs = out.map((p) => p.def);
      const taken = defs.some((d) => d.id === e.def.id);
      const def = taken ? { ...e.def, id: newPairId(e.def.a, e.def.b, defs) } : e.def;
      out.push({ def, from: null });
    } else if (e.op === "change") {
      out = out.map((p) => (p.def.id === e.id ? { ...p, def: { ...p.def, ...e.change } } : p));
    } else if (e.op === "remove") {
      out = out.filter((p) => p.def.id !== e.id);
    }
  }
  return out;
}

/**
 * The edits played onto a list. An added pair whose id the list has meanwhile taken gets the
 * next free one; a change or removal of a pair the list no longer has changes nothing.
 */
export const applyEdits = (list: readonly SpreadDef[], edits: readonly Step[]): SpreadDef[] =>
  play(list, edits).map((p) => p.def);

/**
 * A definition as it goes back: one the user did not touch exactly as the engine sent it, and a
 * changed one with the fields the user left alone as sent, so that a value the editor could not
 * read (and drew as its default) is not stored over the engine's copy.
 */
function toEngine({ def, from }: Played): SentSpreadDef {
  if (!from) return def;
  // What the engine sent for a definition is always a keyed record.
  const sent = sentFor(from) as SentSpreadDef | undefined;
  return def === from ? (sent ?? def) : writeBack(sent, from, def);
}

/** A list the engine took as sent, as the page reads it. */
function storedCopy(sent: readonly SentSpreadDef[]): SpreadDef[] {
  return sent.flatMap((x) => {
    const read = decode(SpreadDef, x);
    return read.ok ? [read.value] : [];
  });
}

/** The engine took a save or restore but answered no board, and none could be read after it. */
export const STORED = "stored";

export interface SpreadStore {
  save(list: readonly SentSpreadDef[]): Promise<SpreadBoard | null | typeof STORED>;
  restore(): Promise<SpreadBoard | null | typeof STORED>;
}

/**
 * Saves of the spread list, one at a time. The engine stores whole lists, so two saves on the
 * wire at once would each overwrite the other's edits: every save is built when it is sent,
 * from the list the engine last confirmed plus the edits not yet stored, and edits made while
 * one is on the wire wait for its answer.
 */
export class SpreadSaveQueue {
  private confirmed: readonly SpreadDef[] | null = null;
  private sending: readonly Step[] = [];
  private waiting: Step[] = [];
  private lastError = "";
  private closed = false;

  constructor(
    private readonly store: SpreadStore,
    /** A board the engine answered with: it replaces the one on screen. */
    private readonly onBoard: (board: SpreadBoard) => void,
    private readonly onChange: () => void,
  ) {}

  /** The engine's list as last received, or null before it was received. */
  setConfirmed(defs: readonly SpreadDef[] | null): void {
    this.confirmed = defs;
  }

  /** What the editor shows: the engine's list with the user's edits not yet stored. */
  list(): SpreadDef[] | null {
    if (!this.confirmed) return null;
    return applyEdits(this.confirmed, [...this.sending, ...this.waiting]);
  }

  get saving(): boolean {
    return this.sending.length > 0 || this.waiting.length > 0;
  }

  get error(): string {
    return this.lastError;
  }

  edit(edit: SpreadEdit): void {
    // Nothing may be built from a list that was never received.
    if (!this.confirmed) return;
    this.waiting.push(edit);
    this.lastError = "";
    this.pump();
  }

  /** Restoring makes edits not yet sent moot; edits made after it wait for it. */
  restore(): void {
    this.waiting = [{ op: "restore" }];
    this.lastError = "";
    this.pump();
  }

  /** While closed (its view unmounted), answers are dropped. */
  setOpen(open: boolean): void {
    this.closed = !open;
  }

  private pump(): void {
    if (this.sending.length === 0 && this.waiting.length > 0) this.sendNext();
    this.onChange();
  }

  private sendNext(): void {
    const first = this.waiting[0]!;
    let request: Promise<SpreadBoard | null | typeof STORED>;
    let sent: SentSpreadDef[] | null = null;
    if (first.op === "restore") {
      this.sending = this.waiting.splice(0, 1);
      request = this.store.restore();
    } else {
      const end = this.waiting.findIndex((s) => s.op === "restore");
      this.sending = this.waiting.splice(0, end < 0 ? this.waiting.length : end);
      if (!this.confirmed) {
        this.sending = [];
        return;
      }
      sent = play(this.confirmed, this.sending).map(toEngine);
      request = this.store.save(sent);
    }
    const action = first.op === "restore" ? "restore" : "save";
    void request.then((reply) => {
      if (this.closed) return;
      if (reply === STORED) {
        // Done: a saved list is the one sent, read as the engine would answer it, so that the
        // next save sends again what this one sent; a restored one shows with the next board read.
        if (sent) this.confirmed = storedCopy(sent);
        this.sending = [];
        this.pump();
        return;
      }
      const outcome = saveOutcome(reply, action);
      if (outcome.board) {
        this.confirmed = storedDefs(outcome.board);
        this.onBoard(outcome.board);
      }
      if (outcome.error) this.lastError = outcome.error;
      this.sending = [];
      this.pump();
    });
  }
}
