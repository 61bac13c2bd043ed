import type { Terminal } from "@xterm/xterm";

interface Internals {
  _core?: { _viewport?: { _sync?: (row?: number) => void } };
}

/**
 * xterm.js 6.0 updates its scroll bar's elements for every single line that scrolls, which can cost more than parsing
 * the line. This makes it once per run of the parser. It does nothing to a version whose internals differ.
 */
export function batchScrollbarUpdates(term: Terminal): void {
  const viewport = (term as Internals)._core?._viewport;
  const sync = viewport?._sync?.bind(viewport);
  if (!viewport || !sync) return;
  let queued = false;
  viewport._sync = (row) => {
    if (row !== undefined) return sync(row);
    if (queued) return;
    queued = true;
    queueMicrotask(() => {
      queued = false;
      sync();
    });
  };
}
