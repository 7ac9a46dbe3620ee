/** Settles once the frame has painted: a task queued from the next animation frame runs after it. */
export const afterFirstPaint: Promise<void> = new Promise((done) =>
  requestAnimationFrame(() => setTimeout(done)),
);
