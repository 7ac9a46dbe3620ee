import { options } from "preact";

// Passive effects run in the task right after their commit, as React schedules them, instead of
// after the next animation frame: a key pressed just after typing must already see what the
// typing's effects did, and a page in a hidden window still settles.
const pending: (() => void)[] = [];
const channel = new MessageChannel();
channel.port1.onmessage = () => {
  for (const run of pending.splice(0)) run();
};
options.requestAnimationFrame = (run) => {
  pending.push(run);
  if (pending.length === 1) channel.port2.postMessage(null);
};
