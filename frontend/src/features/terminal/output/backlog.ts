const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;
const SPACE = 0x20;

/** The number of lines in a chunk that does nothing but print text; null when it may do more. */
function countPlainLines(bytes: Uint8Array): number | null {
  let lines = 0;
  for (let index = 0; index < bytes.length; index++) {
    const byte = bytes[index];
    if (byte === LF) lines++;
    else if (byte < SPACE && byte !== CR && byte !== TAB) return null;
  }
  return lines;
}

/** Chunks of output that wait for a terminal which has fallen behind. */
export class Backlog {
  readonly #chunks: Uint8Array[] = [];
  readonly #plainLines = new WeakMap<Uint8Array, number | null>();

  add(chunk: Uint8Array): void {
    this.#chunks.push(chunk);
  }

  take(): Uint8Array | undefined {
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
    return this.#chunks.splice(1, firstKept - 1).reduce((size, chunk) => size + chunk.length, 0);
  }

  #linesOf(chunk: Uint8Array): number | null {
    if (!this.#plainLines.has(chunk)) this.#plainLines.set(chunk, countPlainLines(chunk));
    return this.#plainLines.get(chunk) ?? null;
  }
}
