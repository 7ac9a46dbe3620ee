// The fake engine as a child process of a native test or benchmark, driven over its pipes.
// Prints {"url"} once listening, then answers one JSON line per command line on stdin:
//   requests  every request received so far: {method, path, query, params (the query decoded),
//             origin, authorization, requestHeaders (of a preflight)}
//   streams   the number of open event streams
//   push      sends one "signal" event; answers the signal
// The engine stops when stdin ends, so it never outlives its parent.
import { createInterface } from "node:readline";
import { startFakeEngine } from "../../../../web/e2e/fakeEngine/server";

const engine = await startFakeEngine();

const header = (value: string | string[] | undefined) =>
  Array.isArray(value) ? value.join(", ") : (value ?? null);

const commands: Record<string, () => unknown> = {
  requests: () =>
    engine.requests.map((r) => ({
      method: r.method,
      path: r.path,
      query: r.query,
      params: Object.fromEntries(new URLSearchParams(r.query)),
      origin: header(r.headers.origin),
      authorization: header(r.headers.authorization),
      requestHeaders: header(r.headers["access-control-request-headers"]),
    })),
  streams: () => engine.eventStreams(),
  push: () => engine.pushSignal(),
};

const answer = (value: unknown) => process.stdout.write(`${JSON.stringify(value)}\n`);

answer({ url: engine.url });
const lines = createInterface({ input: process.stdin });
lines.on("line", (line) => {
  const command = commands[line.trim()];
  answer(command ? command() : { error: `unknown command ${line.trim()}` });
});
lines.on("close", () => void engine.close().then(() => process.exit(0)));
