import type { ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";

/** Shows a dialog or menu from an event handler, outside the component tree, until it calls `finish`. */
export function showTransient<Result>(render: (finish: (result: Result) => void) => ReactNode): Promise<Result> {
  return new Promise((resolve) => {
    const root = createRoot(document.createElement("div"));
    const finish = (result: Result) => {
      root.unmount();
      resolve(result);
    };
    // At once, so that the very next key already goes to it.
    flushSync(() => root.render(render(finish)));
  });
}
