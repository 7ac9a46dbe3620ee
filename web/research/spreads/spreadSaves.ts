import { decode, optRememberedList, sentFor, writeBack } from "../../foundation/decode";
import { SpreadDef, type SpreadBoard } from "../../foundation/replies";
import { listKeys } from "../../foundation/listKeys";
import { newPairId, saveOutcome } from "./spreadDefs";

/**
 * One change the user made, kept apart from the list it was made on. A definition is named by
 * its row's key (`defKeys`), not its id: the engine may send two definitions with one id.
 */
export type SpreadEdit =
  | { op: "add"; def: SpreadDef }
  | { op: "change"; key: string; change: Partial<Omit<SpreadDef, "id">> }
  | { op: "remove"; key: string };

/** The rows' keys of a list: its ids, a repeated one numbered by its place among its likes. */
export const defKeys = (list: readonly SpreadDef[]): string[] => listKeys(list.map((d) => d.id));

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

/** An entry of the engine's list the page could not read: no edit reaches it. */
interface Unread {
  unread: unknown;
}

type Entry = Played | Unread;

const readDefs = (entries: readonly Entry[]): SpreadDef[] =>
  entries.flatMap((e) => ("def" in e ? [e.def] : []));

/**
 * A list as the engine holds it: the definitions read from it, and in their places the entries
 * it sent that could not be read (an id that is not text, an entry that is no record).
 */
function entriesOf(list: readonly SpreadDef[]): Entry[] {
  const read: Entry[] = list.map((def) => ({ def, from: def }));
  const sent = sentFor(list);
  if (!Array.isArray(sent)) return read;
  // Each definition remembers the entry it was read from.
  const byEntry = new Map<unknown, SpreadDef>(list.map((def) => [sentFor(def), def]));
  const entries = sent.map((x): Entry => {
    const def = byEntry.get(x);
    return def ? { def, from: def } : { unread: x };
  });
  // A list that is not the one it remembers keeps to what it holds.
  return readDefs(entries).length === list.length ? entries : read;
}

function play(list: readonly SpreadDef[], edits: readonly Step[]): Entry[] {
  let out = entriesOf(list);
  const edited = (key: string, f: (p: Played) => Played | null) => {
    const keys = defKeys(readDefs(out));
    let i = 0;
    return out.flatMap((e) => ("def" in e && keys[i++] === key ? (f(e) ?? []) : [e]));
  };
  for (const e of edits) {
    if (e.op === "add") {
      const defs = readDefs(out);
      const taken = defs.some((d) => d.id === e.def.id);
      const def = taken ? { ...e.def, id: newPairId(e.def.a, e.def.b, defs) } : e.def;
      out.push({ def, from: null });
    } else if (e.op === "change") {
      out = edited(e.key, (p) => ({ ...p, def: { ...p.def, ...e.change } }));
    } else if (e.op === "remove") {
      out = edited(e.key, () => null);
    }
  }
  return out;
}

/**
 * The edits played onto a list. An added pair whose id the list has meanwhile taken gets the
 * next free one; a change or removal of a pair the list no longer has changes nothing.
 */
export const applyEdits = (list: readonly SpreadDef[], edits: readonly Step[]): SpreadDef[] =>
  readDefs(play(list, edits));

/**
 * An entry as it goes back: one the user did not touch exactly as the engine sent it, and a
 * changed one with the fields the user left alone as sent, so that a value the editor could not
 * read (and drew as its default) is not stored over the engine's copy.
 */
function toEngine(entry: Entry): unknown {
  if (!("def" in entry)) return entry.unread;
  const { def, from } = entry;
  if (!from) return def;
  // What the engine sent for a definition is always a keyed record.
  const sent = sentFor(from) as SentSpreadDef | undefined;
  return def === from ? (sent ?? def) : writeBack(sent, from, def);
}

const SentList = optRememberedList(SpreadDef);

/** A list the engine took as sent, as the page reads it: it remembers what it was read from. */
function storedCopy(sent: readonly unknown[]): SpreadDef[] {
  const read = decode(SentList, sent);
  return read.ok ? (read.value ?? []) : [];
}

/** The engine took a save or restore but answered no board, and none could be read after it. */
export const STORED = "stored";

export interface SpreadStore {
  /** Sends the whole list: definitions, and the entries the page could not read as they came. */
  save(list: readonly unknown[]): Promise<SpreadBoard | null | typeof STORED>;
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
    let sent: unknown[] | null = null;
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
        // next save sends again what this one sent. A restored one is not known until the next
        // board read, and no edit may be built on the list it replaced: that would undo it.
        this.confirmed = sent ? storedCopy(sent) : null;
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
