import type { Terminal } from "@xterm/xterm";
import type { HighlightRule } from "@/platform";
import { highlightOutput } from "../highlight";
import { AuditCapture } from "./audit-capture";
import { Backlog } from "./backlog";
import { bytesOf, type OutputChunk } from "./chunk";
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
  /** Gives the part of the chunk that belongs on the screen: the chunk itself when that is all of it. */
  filter(chunk: OutputChunk): OutputChunk;
  /** Whether a transfer keeps this input from the pane. Ctrl+C cancels the transfer. */
  takesInput(data: string): boolean;
  /** The pane was reset, reopened or closed: forget any transfer under way. */
  reset(): void;
}

/** What a notice may look at: where the output before it left the cursor, and which screen it is on. */
export type NoticeTerminal = Pick<Terminal, "buffer" | "cols">;

/** How much the terminal is given at a time. The rest waits in the backlog, where it can still be skipped. */
const terminalShare = 64 * 1024;
const catchUpMs = 3000;

/** The road of one pane's output, from the back end's bytes to the terminal. It never touches React or the store. */
export class PaneOutput {
  readonly audit = new AuditCapture();
  transferFilter?: TransferFilter;
  readonly #flow: FlowControl;
  #backlog = new Backlog();
  #bytesInTerminal = 0;
  #options: OutputOptions = { highlightRules: [] };
  #catchUpUntil = 0;
  /** A notice is being drawn: nothing behind it may overtake it. */
  #holding = false;
  #encoding: PaneEncoding;
  #decoder: ChunkDecoder;
  /** Unknown after raw bytes went to the terminal unread. */
  #altScreen: boolean | undefined = false;

  constructor(
    private readonly term: Pick<Terminal, "write" | "buffer" | "rows" | "cols" | "options">,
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

  /** `size` is the chunk's length in bytes. */
  push(chunk: OutputChunk, options: OutputOptions, size = bytesOf(chunk).length): void {
    const shown = this.transferFilter?.filter(chunk) ?? chunk;
    if (shown.length === 0) return;
    const shownSize = shown === chunk ? size : bytesOf(shown).length;
    this.audit.feed(shown);
    this.#options = options;
    this.#backlog.add(shown, shownSize);
    this.#flow.received(shownSize);
    this.#feed();
  }

  /**
   * Shows a notice of the program's own after all output received so far, at the start of a line of its own.
   * `text` is asked for it then, with the terminal's cursor where that output left it.
   */
  notice(text: (term: NoticeTerminal) => string): void {
    this.#backlog.addNotice(() => text(this.term));
    this.#feed();
  }

  /**
   * The user has interrupted a program and wants the prompt, but megabytes may still be on their way. For a moment,
   * text that would only pass through the scrollback is not drawn. The terminal ends up holding the same.
   */
  catchUp(): void {
    this.#catchUpUntil = Date.now() + catchUpMs;
  }

  /** Hands over what waits, and forgets everything carried over from it except the audit capture. */
  reset(): void {
    this.#feed(Number.POSITIVE_INFINITY);
    this.#altScreen = false;
    this.#decoder = new ChunkDecoder(this.#encoding);
    this.transferFilter?.reset();
    this.#flow.reset();
  }

  dispose(): void {
    this.#backlog = new Backlog();
    this.#holding = false;
    this.reset();
  }

  #feed(share = terminalShare): void {
    while (!this.#holding && this.#bytesInTerminal < share) {
      if (Date.now() < this.#catchUpUntil) this.#skipUnseen();
      const waiting = this.#backlog.take();
      if (!waiting) return;
      if (waiting.notice) this.#showNotice(waiting.notice);
      else this.#write(this.#prepare(waiting.data), waiting.size);
    }
  }

  /** The terminal parses in order, but only once it has parsed what came before is the cursor known. */
  #showNotice(notice: () => string): void {
    const backlog = this.#backlog;
    this.#holding = true;
    this.term.write("", () => {
      const release = () => {
        if (this.#backlog !== backlog) return;
        this.#holding = false;
        this.#feed();
      };
      if (this.#backlog !== backlog) return;
      this.#altScreen = undefined;
      this.term.write(notice(), release);
    });
  }

  #skipUnseen(): void {
    // The first screenful overwrites what was there, so it has to scroll away as well.
    const skipped = this.#backlog.skipUnseen((this.term.options.scrollback ?? 0) + 2 * this.term.rows);
    this.#flow.written(skipped);
  }

  #prepare(chunk: OutputChunk): OutputChunk {
    if (this.#needsText(this.#options)) return this.#decorate(this.#decoder.decode(chunk), this.#options);
    this.#altScreen = undefined;
    return chunk;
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

  #write(data: OutputChunk, receivedBytes: number): void {
    if (data.length === 0) {
      this.#flow.written(receivedBytes);
      return;
    }
    this.#bytesInTerminal += receivedBytes;
    this.term.write(data, () => {
      this.#bytesInTerminal -= receivedBytes;
      this.#flow.written(receivedBytes);
      this.#feed();
    });
  }
}
