import type { OutputChunk } from "./chunk";

const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;
const SPACE = 0x20;

/** The number of lines in a chunk that does nothing but print text; null when it may do more. */
function countPlainLines(chunk: OutputChunk): number | null {
  const codeAt =
    typeof chunk === "string" ? (index: number) => chunk.charCodeAt(index) : (index: number) => chunk[index];
  let lines = 0;
  for (let index = 0; index < chunk.length; index++) {
    const code = codeAt(index);
    if (code === LF) lines++;
    else if (code < SPACE && code !== CR && code !== TAB) return null;
  }
  return lines;
}

/** A chunk and the bytes it arrived as, or a notice of the program's own that follows the output before it. */
export interface Waiting {
  data: OutputChunk;
  size: number;
  /** Gives the notice's text once everything before it has been drawn. */
  notice?: () => string;
}

/** Chunks of output that wait for a terminal which has fallen behind. */
export class Backlog {
  readonly #chunks: Waiting[] = [];
  readonly #plainLines = new WeakMap<Waiting, number | null>();

  add(data: OutputChunk, size: number): void {
    this.#chunks.push({ data, size });
  }

  addNotice(notice: () => string): void {
    this.#chunks.push({ data: "", size: 0, notice });
  }

  take(): Waiting | undefined {
    return this.#chunks.shift();
  }

  /**
   * Drops plain text that `keptLines` further lines of plain text would push out of the terminal anyway, and gives
   * its size. The first chunk stays: it may hold the end of an escape sequence.
   */
  skipUnseen(keptLines: number): number {
    const firstOther = this.#chunks.findIndex((chunk) => this.#linesOf(chunk) === null);
    let firstKept = firstOther < 0 ? this.#chunks.length : firstOther;
    for (let lines = 0; firstKept > 1 && lines < keptLines; ) lines += this.#linesOf(this.#chunks[--firstKept]) ?? 0;
    return this.#chunks.splice(1, firstKept - 1).reduce((size, chunk) => size + chunk.size, 0);
  }

  #linesOf(chunk: Waiting): number | null {
    // A notice is never skipped, nor what comes after it.
    if (chunk.notice) return null;
    if (!this.#plainLines.has(chunk)) this.#plainLines.set(chunk, countPlainLines(chunk.data));
    return this.#plainLines.get(chunk) ?? null;
  }
}
