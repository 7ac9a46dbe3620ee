/** The latest burst of signal events: its last symbol, all of its symbols, and the running count. */
export interface SignalPulse {
  symbol: string;
  /** Number of signal events since the page was mounted. */
  n: number;
  /** Every symbol of the events folded into this pulse. */
  symbols: readonly string[];
}

export const noPulse: SignalPulse = { symbol: "", n: 0, symbols: [] };
