import { options, type VNode } from "preact";

// The build runs the pages on preact/compat; two of its habits differ from React's where our
// pages notice, and are brought in line here.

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

// An empty string among an element's children (`{message && <div …/>}` while `message` is "")
// is a hole to React, as null is. Preact makes it an empty text node, and when an element later
// takes that place its diff claims the next sibling of the same tag for it, rebuilding that
// sibling's whole subtree with all its state: a card whose close menu shows a refusal lost the
// menu when the refusal's message appeared above the grid of cards.
const previousVNode = options.vnode;
options.vnode = (vnode: VNode<{ children?: unknown }>) => {
  const children = vnode.props?.children;
  if (Array.isArray(children) && children.includes("")) {
    vnode.props.children = children.map((child: unknown) => (child === "" ? null : child));
  }
  previousVNode?.(vnode);
};
