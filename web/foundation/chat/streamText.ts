/**
 * An answer that arrives piece by piece, kept as its pieces. A string grown by `+` is read
 * whole again by the next search or slice of it (the engine copies every character into one
 * flat string), so reading each new piece of a growing string costs the whole answer so far;
 * reading a piece of this buffer costs only that piece.
 */
export class StreamBuffer {
  private readonly pieces: string[] = [];
  /** Where each piece ends. */
  private readonly ends: number[] = [];
  private size = 0;

  get length(): number {
    return this.size;
  }

  append(piece: string): void {
    if (!piece) return;
    this.pieces.push(piece);
    this.size += piece.length;
    this.ends.push(this.size);
  }

  /** The first piece that ends after `offset`. */
  private pieceAt(offset: number): number {
    let lo = 0;
    let hi = this.ends.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.ends[mid]! <= offset) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  /** The text between two offsets; it costs the pieces in between, not the text before. */
  slice(from: number, to: number = this.size): string {
    const end = Math.min(to, this.size);
    if (from >= end) return "";
    const out: string[] = [];
    for (let i = this.pieceAt(from); i < this.pieces.length; i++) {
      const start = this.ends[i]! - this.pieces[i]!.length;
      if (start >= end) break;
      out.push(this.pieces[i]!.slice(Math.max(0, from - start), end - start));
    }
    return out.join("");
  }

  /** True when `text` begins with the first `length` characters of this buffer. */
  isPrefixOf(text: string, length: number = this.size): boolean {
    if (text.length < length) return false;
    for (let i = 0, start = 0; start < length; start = this.ends[i++]!) {
      const piece = this.pieces[i]!;
      const part = start + piece.length > length ? piece.slice(0, length - start) : piece;
      if (!text.startsWith(part, start)) return false;
    }
    return true;
  }
}

/**
 * What a buffer held at one moment: a new object for every piece, so that it can serve as an
 * external-store snapshot and as a memo dependency, while the buffer itself is shared.
 */
export interface StreamedText {
  readonly buffer: StreamBuffer;
  readonly length: number;
}

/** A text as a view is handed it: whole, or the pieces of one still arriving. */
export type TextSource = string | StreamedText;

export const sourceText = (t: TextSource, from = 0, to = t.length): string =>
  typeof t === "string" ? t.slice(from, to) : t.buffer.slice(from, Math.min(to, t.length));

/** True when `next` is `prev` with more text after it (or the same text). */
export function continues(prev: TextSource, next: TextSource): boolean {
  if (next.length < prev.length) return false;
  if (typeof prev === "string") {
    return typeof next === "string"
      ? next.startsWith(prev)
      : next.buffer.slice(0, prev.length) === prev;
  }
  return typeof next === "string"
    ? prev.buffer.isPrefixOf(next, prev.length)
    : next.buffer === prev.buffer;
}
