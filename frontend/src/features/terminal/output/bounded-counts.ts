import type { Terminal } from "@xterm/xterm";

/** The parameters of a sequence as the terminal's own handlers read them, before they are copied for the public API. */
interface LiveParams {
  readonly length: number;
  readonly params: Int32Array;
}

interface TerminalCore {
  registerCsiHandler(id: { final: string }, handler: (params: LiveParams) => boolean): { dispose(): void };
}

type Bound = (term: Terminal) => number;
const rows: Bound = (term) => term.rows;
const cols: Bound = (term) => term.cols;

/**
 * The sequences whose count the terminal carries out one step at a time, and the count beyond which another step
 * changes nothing on the screen. A region scrolled, or lines inserted or deleted, by its height or more is blank; a
 * tab moves at most a line's width of stops; a character repeated to fill the screen leaves it filled (the scrollback
 * keeps fewer copies). Unbounded, "ESC [ 2147483647 S" holds the page for hours.
 */
const countBounds: readonly [final: string, bound: Bound][] = [
  ["S", rows],
  ["T", rows],
  ["L", rows],
  ["M", rows],
  ["I", cols],
  ["Z", cols],
  ["b", (term) => term.cols * term.rows],
];

/**
 * Cuts the counts of those sequences down before the terminal acts on them. The public parser hook is given a copy
 * of the parameters, so this hooks the terminal's core, where a handler that declines leaves the very same parameters
 * to the built-in one.
 */
export function boundSequenceCounts(term: Terminal): void {
  const core = (term as unknown as { _core?: TerminalCore })._core;
  if (typeof core?.registerCsiHandler !== "function") throw new Error("the terminal's parser cannot be hooked");
  for (const [final, bound] of countBounds) {
    core.registerCsiHandler({ final }, ({ length, params }) => {
      if (length > 0) params[0] = Math.min(params[0], bound(term));
      return false;
    });
  }
}
