import type { Terminal } from "@xterm/xterm";

interface Viewport {
  _sync?: (row?: number) => void;
  scrollLines?: (lines: number) => void;
  scrollToLine?: (line: number, disableSmoothScroll?: boolean) => void;
  _onRequestScrollLines?: { fire?: (lines: number) => void };
}

interface Internals {
  _core?: { _viewport?: Viewport };
}

/**
 * Two repairs to xterm.js 6.0's viewport, which it needs once it is open. It does nothing to a version whose internals
 * differ.
 *
 * - The scroll bar's elements are updated for every single line that scrolls, which can cost more than parsing the
 *   line: this makes it once per run of the parser.
 * - The viewport takes any position of its scroll bar as the user's own scroll, also one left over from before the
 *   buffer last moved. A single line up, in a full buffer under a flood, drifts the view to the top of the scrollback,
 *   where it stays, thousands of lines short of the prompt, until a key is pressed. So the view leaves the bottom only
 *   by the user's hand (the wheel, the scroll bar, a selection, a scrolling key) or by a scroll asked of the terminal
 *   (search), and each of those starts from a position brought up to date first.
 */
export function guardViewport(term: Terminal): void {
  const viewport = (term as Internals)._core?._viewport;
  const sync = viewport?._sync?.bind(viewport);
  const scrollLines = viewport?.scrollLines?.bind(viewport);
  const scrollToLine = viewport?.scrollToLine?.bind(viewport);
  const request = viewport?._onRequestScrollLines;
  const fire = request?.fire?.bind(request);
  if (!viewport || !sync || !scrollLines || !scrollToLine || !request || !fire || !term.element) return;

  let queued = false;
  const flush = () => {
    if (!queued) return;
    queued = false;
    sync();
  };
  viewport._sync = (row) => {
    if (row !== undefined) return sync(row);
    if (queued) return;
    queued = true;
    queueMicrotask(flush);
  };

  let asked = 0;
  const asking =
    <Args extends unknown[]>(scroll: (...args: Args) => void) =>
    (...args: Args) => {
      flush();
      asked++;
      try {
        scroll(...args);
      } finally {
        asked--;
      }
    };
  viewport.scrollLines = asking(scrollLines);
  viewport.scrollToLine = asking(scrollToLine);

  // The wheel and the scroll bar move the position themselves, within the event that the hand gave.
  let held = false;
  let turning = false;
  const element = term.element;
  element.addEventListener(
    "wheel",
    () => {
      flush();
      turning = true;
      setTimeout(() => {
        turning = false;
      });
    },
    { capture: true, passive: true },
  );
  element.addEventListener(
    "pointerdown",
    () => {
      flush();
      held = true;
    },
    { capture: true },
  );
  const release = () => {
    held = false;
  };
  const view = element.ownerDocument.defaultView ?? window;
  view.addEventListener("pointerup", release, { capture: true });
  view.addEventListener("pointercancel", release, { capture: true });

  request.fire = (lines) => {
    const buffer = term.buffer.active;
    const leavesBottom = lines < 0 && buffer.viewportY === buffer.baseY;
    if (!leavesBottom || asked > 0 || held || turning) return fire(lines);
    // Not the user's: the scroll bar goes back to where the buffer is.
    queued = true;
    flush();
  };
}
