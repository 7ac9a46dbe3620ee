// The page's main-thread tasks in CPU time, read from a trace: on a busy machine a task's
// duration also counts the time its thread waited for a core, its CPU time does not.

import type { CDPSession } from "playwright-core";

/** BENCH_CLOCK=cpu: the benchmarks count CPU time rather than task time. */
export const cpuClock = process.env.BENCH_CLOCK === "cpu";

/** The page's main-thread time so far in milliseconds, on the clock the benchmarks count. */
export async function mainThreadMs(cdp: CDPSession): Promise<number> {
  const { metrics } = (await cdp.send("Performance.getMetrics")) as {
    metrics: { name: string; value: number }[];
  };
  const metric = cpuClock ? "ThreadTime" : "TaskDuration";
  return (metrics.find((m) => m.name === metric)?.value ?? 0) * 1000;
}

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  tdur?: number;
  args?: { name?: string };
}

/**
 * Records the page's tasks from now until the returned function is called, which hands back each
 * task's CPU time in milliseconds. The timeline's own task events are read: a task's microtasks
 * are not always inside the scheduler's. A task run inside another (a nested loop) is part of it.
 */
export async function traceMainThreadTasks(cdp: CDPSession): Promise<() => Promise<number[]>> {
  const events: TraceEvent[] = [];
  cdp.on("Tracing.dataCollected", (d) => {
    events.push(...(d.value as unknown as TraceEvent[]));
  });
  await cdp.send("Tracing.start", {
    categories: "disabled-by-default-devtools.timeline",
    transferMode: "ReportEvents",
  });
  return async () => {
    const done = new Promise<void>((r) => cdp.once("Tracing.tracingComplete", () => r()));
    await cdp.send("Tracing.end");
    await done;
    const renderers = new Set(
      events
        .filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain")
        .map((e) => `${e.pid}:${e.tid}`),
    );
    const threads = new Map<string, { cpu: number; end: number; tasks: number[] }>();
    const tasks = events
      .filter((e) => e.ph === "X" && e.name === "RunTask" && renderers.has(`${e.pid}:${e.tid}`))
      .sort((a, b) => a.ts - b.ts);
    for (const t of tasks) {
      const key = `${t.pid}:${t.tid}`;
      const thread = threads.get(key) ?? { cpu: 0, end: 0, tasks: [] };
      threads.set(key, thread);
      if (t.ts < thread.end) continue;
      thread.end = t.ts + (t.dur ?? 0);
      thread.cpu += t.tdur ?? 0;
      thread.tasks.push((t.tdur ?? 0) / 1000);
    }
    // The page's main thread: the renderer thread that ran the most.
    return [...threads.values()].sort((a, b) => b.cpu - a.cpu)[0]?.tasks ?? [];
  };
}
