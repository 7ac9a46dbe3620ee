/**
 * Settles once the frame has painted: a task queued from the next animation frame runs after it.
 * A window that is not shown gets no animation frames; a second on, the wait ends anyway.
 */
export const afterFirstPaint: Promise<void> = new Promise((done) => {
  requestAnimationFrame(() => setTimeout(done));
  setTimeout(done, 1000);
});
