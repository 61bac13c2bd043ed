import { product } from "@/product";
import type { OutputChunk } from "./chunk";
import { ChunkDecoder, type PaneEncoding } from "./encoding";
import { stripEscapes } from "./escapes";

/** The most characters a capture holds; older output makes room for newer. */
export const auditCaptureLimit = 4 * 1024 * 1024;

/** A plain-text copy of a pane's output, kept while "Rec" is on. Later captures follow earlier ones. */
export class AuditCapture {
  #decoder: ChunkDecoder | null = null;
  #chunks: string[] = [];
  #length = 0;

  get capturing(): boolean {
    return this.#decoder !== null;
  }

  get hasText(): boolean {
    return this.#chunks.length > 0;
  }

  text(): string {
    return this.#chunks.join("");
  }

  start(encoding: PaneEncoding): void {
    if (this.#decoder) return;
    this.#decoder = new ChunkDecoder(encoding);
    this.#mark("Started");
  }

  stop(): void {
    if (!this.#decoder) return;
    this.#append(stripEscapes(this.#decoder.flush()));
    this.#decoder = null;
    this.#mark("Paused");
  }

  setEncoding(encoding: PaneEncoding): void {
    this.#decoder &&= new ChunkDecoder(encoding);
  }

  feed(chunk: OutputChunk): void {
    if (!this.#decoder) return;
    this.#append(stripEscapes(this.#decoder.decode(chunk)));
    while (this.#length > auditCaptureLimit && this.#chunks.length > 1) {
      this.#length -= this.#chunks.shift()?.length ?? 0;
    }
  }

  #mark(event: string): void {
    this.#append(`\n=== ${product.name} Session Audit ${event}: ${new Date().toISOString()} ===\n`);
  }

  #append(text: string): void {
    if (!text) return;
    this.#chunks.push(text);
    this.#length += text.length;
  }
}
