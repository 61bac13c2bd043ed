import type { Terminal } from "@xterm/xterm";
import type { HighlightRule } from "@/platform";
import { highlightOutput } from "../highlight";
import { AuditCapture } from "./audit-capture";
import { ChunkDecoder, type PaneEncoding } from "./encoding";
import { trackAltScreen } from "./escapes";
import { FlowControl } from "./flow-control";
import { detectWorkingDirectory } from "./working-directory";

/** What to do with a chunk besides showing it. Taken from the settings anew for each chunk. */
export interface OutputOptions {
  /** Empty while highlighting is off. */
  highlightRules: readonly HighlightRule[];
  onCwdDetected?: (directory: string) => void;
}

/** Sees a pane's raw output first, so that an in-band file transfer can keep its bytes off the screen. */
export interface TransferFilter {
  /** Gives the part of the chunk that belongs on the screen. */
  filter(bytes: Uint8Array): Uint8Array;
  /** The pane was reset, reopened or closed: forget any transfer under way. */
  reset(): void;
}

/** The road of one pane's output, from the back end's bytes to the terminal. It never touches React or the store. */
export class PaneOutput {
  readonly audit = new AuditCapture();
  transferFilter?: TransferFilter;
  readonly #flow: FlowControl;
  #encoding: PaneEncoding;
  #decoder: ChunkDecoder;
  /** Unknown after raw bytes went to the terminal unread. */
  #altScreen: boolean | undefined = false;

  constructor(
    private readonly term: Pick<Terminal, "write" | "buffer">,
    encoding: PaneEncoding,
    setPaused: (paused: boolean) => void,
  ) {
    this.#encoding = encoding;
    this.#decoder = new ChunkDecoder(encoding);
    this.#flow = new FlowControl(setPaused);
  }

  get encoding(): PaneEncoding {
    return this.#encoding;
  }

  set encoding(encoding: PaneEncoding) {
    if (encoding === this.#encoding) return;
    this.#encoding = encoding;
    this.#decoder = new ChunkDecoder(encoding);
    this.audit.setEncoding(encoding);
  }

  push(chunk: Uint8Array, options: OutputOptions): void {
    const bytes = this.transferFilter?.filter(chunk) ?? chunk;
    if (bytes.length === 0) return;
    if (this.#needsText(options)) {
      this.#write(this.#decorate(this.#decoder.decode(bytes), options), bytes.length);
    } else {
      this.#altScreen = undefined;
      this.#write(bytes, bytes.length);
    }
    this.audit.feed(bytes);
  }

  /** Forgets everything carried over from earlier output, except the audit capture. */
  reset(): void {
    this.#altScreen = false;
    this.#decoder = new ChunkDecoder(this.#encoding);
    this.transferFilter?.reset();
    this.#flow.reset();
  }

  #needsText({ highlightRules, onCwdDetected }: OutputOptions): boolean {
    return this.#encoding !== "utf-8" || highlightRules.length > 0 || !!onCwdDetected || this.#decoder.holdsTail;
  }

  #decorate(text: string, { highlightRules, onCwdDetected }: OutputOptions): string {
    const directory = onCwdDetected && detectWorkingDirectory(text);
    if (directory) onCwdDetected(directory);
    const altScreen = this.#altScreen ?? this.term.buffer.active.type === "alternate";
    this.#altScreen = trackAltScreen(text, altScreen);
    return highlightOutput(text, highlightRules, altScreen);
  }

  #write(data: string | Uint8Array, receivedBytes: number): void {
    if (data.length === 0) return;
    this.#flow.handedOver(receivedBytes);
    this.term.write(data, () => this.#flow.written(receivedBytes));
  }
}
