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
  #tail = "";

  constructor(encoding: PaneEncoding) {
    this.#decoder = createTextDecoder(encoding);
  }

  /** True while the start of an escape sequence waits for the next chunk. */
  get holdsTail(): boolean {
    return this.#tail !== "";
  }

  decode(bytes: Uint8Array): string {
    const { complete, tail } = splitTrailingEscape(this.#tail + this.#decoder.decode(bytes, { stream: true }));
    this.#tail = tail;
    return complete;
  }

  /** Gives up whatever was held back. */
  flush(): string {
    const rest = this.#tail + this.#decoder.decode();
    this.#tail = "";
    return rest;
  }
}
