/**
 * Numbers reads of one thing as they start, so that an answer can be told from one older than
 * what is shown: replies may come back out of order, and an older one tells an older state.
 */
export class ReadOrder {
  private asked = 0;
  private shown = 0;

  /** The number of a read about to start. */
  ask(): number {
    return ++this.asked;
  }

  /** Whether the answer to read `n` began before the one shown. */
  older(n: number): boolean {
    return n < this.shown;
  }

  /** Takes the answer to read `n` as the one shown, unless it is older: then false. */
  take(n: number): boolean {
    if (this.older(n)) return false;
    this.shown = n;
    return true;
  }
}
