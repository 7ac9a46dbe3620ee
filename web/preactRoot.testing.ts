import { render } from "preact";

/** A fresh element to render into for each test, emptied by preact and removed after it. */
export function preactRoot(): () => HTMLElement {
  let root: HTMLElement;
  beforeEach(() => {
    root = document.createElement("div");
    document.body.append(root);
  });
  afterEach(() => {
    render(null, root);
    root.remove();
  });
  return () => root;
}
