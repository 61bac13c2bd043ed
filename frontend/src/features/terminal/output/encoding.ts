import { bytesOf, endsInsideCharacter, type OutputChunk } from "./chunk";
import { splitTrailingEscape } from "./escapes";

export type PaneEncoding = "utf-8" | "gbk" | "gb18030" | "big5";

const encodingsByLabel = new Map<string, PaneEncoding>([
  ["gbk", "gbk"],
  ["cp936", "gbk"],
  ["gb2312", "gbk"],
  ["gb18030", "gb18030"],
  ["big5", "big5"],
  ["cp950", "big5"],
]);

export function normalizeEncoding(label?: string | null): PaneEncoding {
  return encodingsByLabel.get(label?.trim().toLowerCase() ?? "") ?? "utf-8";
}

function createTextDecoder(encoding: PaneEncoding): TextDecoder {
  try {
    return new TextDecoder(encoding);
  } catch {
    return new TextDecoder();
  }
}

/** Turns chunks of output into texts that end neither inside a character nor inside an escape sequence. */
export class ChunkDecoder {
  readonly #decoder: TextDecoder;
  readonly #utf8: boolean;
  #tail = "";
  /** Whether the decoder holds no part of a character, so that a text can skip it. */
  #atCharacter = true;

  constructor(encoding: PaneEncoding) {
    this.#decoder = createTextDecoder(encoding);
    this.#utf8 = this.#decoder.encoding === "utf-8";
  }

  /** True while the start of an escape sequence waits for the next chunk. */
  get holdsTail(): boolean {
    return this.#tail !== "";
  }

  decode(chunk: OutputChunk): string {
    const { complete, tail } = splitTrailingEscape(this.#tail + this.#read(chunk));
    this.#tail = tail;
    return complete;
  }

  /** Gives up whatever was held back. */
  flush(): string {
    const rest = this.#tail + this.#decoder.decode();
    this.#tail = "";
    this.#atCharacter = true;
    return rest;
  }

  #read(chunk: OutputChunk): string {
    if (typeof chunk === "string" && this.#utf8 && this.#atCharacter) return chunk;
    const bytes = bytesOf(chunk);
    this.#atCharacter = !endsInsideCharacter(bytes);
    return this.#decoder.decode(bytes, { stream: true });
  }
}
