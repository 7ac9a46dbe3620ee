// A minimal server-sent-event client over fetch, for tests that run where the platform has none
// (Node, jsdom). It speaks just enough of the format for the fake engine: named events, multi-line
// data, comments and close(). It does not reconnect.

export class TestEventSource extends EventTarget {
  static readonly CONNECTING = 0;
  static readonly OPEN = 1;
  static readonly CLOSED = 2;
  /** Every instance made, newest last, so a test can find the one a component opened. */
  static readonly opened: TestEventSource[] = [];

  readonly url: string;
  readyState = TestEventSource.CONNECTING;
  private readonly abort = new AbortController();

  constructor(url: string | URL) {
    super();
    this.url = String(url);
    TestEventSource.opened.push(this);
    void this.run();
  }

  close(): void {
    this.readyState = TestEventSource.CLOSED;
    this.abort.abort();
  }

  private async run(): Promise<void> {
    try {
      const res = await fetch(this.url, {
        headers: { Accept: "text/event-stream" },
        signal: this.abort.signal,
      });
      if (!res.ok || !res.body) throw new Error(`${res.status}`);
      this.readyState = TestEventSource.OPEN;
      this.dispatchEvent(new Event("open"));
      const reader = res.body.pipeThrough(new TextDecoderStream()).getReader();
      let buffer = "";
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        buffer += value;
        let end: number;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
          this.deliver(buffer.slice(0, end));
          buffer = buffer.slice(end + 2);
        }
      }
    } catch {
      // Closed by the test, or the stream failed: both end in the error state below.
    }
    if (this.readyState !== TestEventSource.CLOSED) {
      this.readyState = TestEventSource.CLOSED;
      this.dispatchEvent(new Event("error"));
    }
  }

  private deliver(block: string): void {
    let type = "message";
    const data: string[] = [];
    for (const line of block.split("\n")) {
      if (line.startsWith("event:")) type = line.slice(6).trim();
      else if (line.startsWith("data:")) data.push(line.slice(5).replace(/^ /, ""));
    }
    if (!data.length || this.readyState === TestEventSource.CLOSED) return;
    this.dispatchEvent(new MessageEvent(type, { data: data.join("\n") }));
  }
}
