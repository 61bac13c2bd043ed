import { concatBytes } from "@/lib/bytes";
import { backend } from "@/platform";
import { type FrameEvent, FrameReader, frames } from "./frame-reader";

export type ExchangeEnd = "completed" | "cancelled here" | "cancelled there";

/** After our abort, this much quiet means that the other side has gone without a word. */
const quietAfterAbortMs = 2000;
/** Scraps of data may follow even its cancellation. */
const quietAfterCancelMs = 300;
const lastWordsSize = 512;
/** What trails the last header: its line end, XON and padding. */
const trailerBytes = new Set([0x0d, 0x0a, 0x8a, 0x11, 0x00]);
const letterO = 0x4f;

/** The end of `bytes` as far back as it is text: an error message and the prompt, if the shell has come back. */
function trailingText(bytes: Uint8Array): string {
  // biome-ignore lint/suspicious/noControlCharactersInRegex: text holds no controls but these
  return /(?:[\x07\t\n\r\x1b]|[^\p{Cc}\ufffd])*$/u.exec(new TextDecoder().decode(bytes))?.[0] ?? "";
}

/**
 * One ZMODEM session in a pane. It keeps the pane's output off the screen until the other side has said goodbye,
 * or has gone quiet after either side gave up.
 */
export abstract class Exchange {
  /** Draining: given up, while data is still on its way. Closing: completed, but for the trailer. */
  #phase: "running" | "draining" | "closing" | "over" = "running";
  #completed = false;
  /** A sender's last word is "OO". */
  #lettersToSkip = 2;
  #drainQuietMs = quietAfterAbortMs;
  #lastWords: Uint8Array = new Uint8Array();
  #quietTimer?: ReturnType<typeof setTimeout>;
  readonly #reader = new FrameReader();

  constructor(
    protected readonly paneId: string,
    /** Writes to the terminal. */
    private readonly show: (text: string) => void,
  ) {}

  get isOver(): boolean {
    return this.#phase === "over";
  }

  /** Whether the other side said goodbye. */
  get completed(): boolean {
    return this.#completed;
  }

  /** Whether anything typed now would disturb the session. */
  get holdsInput(): boolean {
    return this.#phase === "running" || this.#phase === "draining";
  }

  /** Takes the pane's next output, and gives back what lies beyond the session. */
  consume(bytes: Uint8Array): Uint8Array {
    if (this.isRunning) this.received?.(bytes);
    this.#lastWords = concatBytes([this.#lastWords, bytes.subarray(-lastWordsSize)]).subarray(-lastWordsSize);
    let at = 0;
    while (at < bytes.length && this.holdsInput) {
      const event = this.#reader.read(bytes[at++]);
      if (event) this.#handle(event);
    }
    if (this.#phase === "draining") this.#keepDraining();
    while (at < bytes.length && this.#phase === "closing" && this.#isTrailer(bytes[at])) at++;
    if (at < bytes.length) this.#phase = "over";
    return bytes.subarray(at);
  }

  /** The user has pressed Ctrl+C. A second press stops waiting for quiet, which a busy shell never gives. */
  cancel(): void {
    if (this.isRunning) {
      this.abort();
      this.ended("cancelled here");
    } else {
      this.#endDraining();
    }
  }

  /** Drops the session without a word to anyone. */
  dispose(): void {
    this.#enter("over");
  }

  protected get isRunning(): boolean {
    return this.#phase === "running";
  }

  /** Gets each chunk of the running session, before its frames. */
  protected received?(bytes: Uint8Array): void;
  protected answer?(event: FrameEvent): void;
  /** Called at most once, and not for a session that the subclass has aborted itself. */
  protected abstract ended(how: ExchangeEnd): void;

  /** Tells the other side to give up, unless the session has ended. */
  protected abort(): void {
    if (!this.isRunning) return;
    this.#enter("draining");
    this.#keepDraining();
    this.sendAbort();
  }

  protected sendAbort(): void {
    backend.zmodemAbort(this.paneId).catch(() => {});
  }

  /** Runs `action` after that long, unless this is called again or the session moves on. */
  protected whenQuiet(ms: number, action: () => void): void {
    clearTimeout(this.#quietTimer);
    this.#quietTimer = setTimeout(action, ms);
  }

  #enter(phase: "draining" | "closing" | "over"): void {
    clearTimeout(this.#quietTimer);
    this.#phase = phase;
  }

  #handle(event: FrameEvent): void {
    const wasRunning = this.isRunning;
    if (event.kind === "cancel") {
      this.#enter("draining");
      this.#drainQuietMs = quietAfterCancelMs;
      if (wasRunning) this.ended("cancelled there");
    } else if (wasRunning && event.kind === "header" && event.type === frames.zfin) {
      this.#enter("closing");
      this.#completed = true;
      this.ended("completed");
    } else if (wasRunning) {
      this.answer?.(event);
    }
  }

  #isTrailer(byte: number): boolean {
    return trailerBytes.has(byte) || (byte === letterO && this.#lettersToSkip-- > 0);
  }

  #keepDraining(): void {
    this.whenQuiet(this.#drainQuietMs, () => this.#endDraining());
  }

  #endDraining(): void {
    this.#enter("over");
    this.show(trailingText(this.#lastWords));
  }
}
