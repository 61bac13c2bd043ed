import { concatBytes, indexOfBytes } from "@/lib/bytes";
import { backend } from "@/platform";
import { type FrameEvent, FrameReader, frames } from "./frame-reader";

export type ExchangeEnd = "completed" | "cancelled here" | "cancelled there";

/**
 * A real peer says nothing more until it is answered, so output that follows its first header within this time
 * shows that the header was only text, such as a file that holds one being listed.
 */
export const settleMs = 250;
/** What may follow a first header from a real peer: the rest of its hex digits, its line end, XON and its repeats. */
const settlingBytes = new Set([...new TextEncoder().encode("0123456789abcdef*B\r\n"), 0x18, 0x8a, 0x11]);
/** More than the rest of a header and its repeat: output that lists numbers after a header that was text. */
const mostSettlingBytes = 64;
/** At most this often a key typed during a session is answered with a line in the pane. */
const remindIntervalMs = 3000;
/** After our abort, this much quiet means that the other side has gone without a word. */
const quietAfterAbortMs = 2000;
/** Output on its way after an abort is kept off the screen for this long at most, however fast it comes. */
const longestDrainMs = 4000;
/** Scraps of data may follow even its cancellation. */
const quietAfterCancelMs = 300;
/**
 * A sender that was held up (by a file that would not open, say) sends its next frame only once it moves again, long
 * after the session was given up: within this time, output that begins as a frame is its own, and is drained too.
 */
const lateFrameMs = 30_000;
const lastWordsSize = 512;
/** What trails the last header: its line end, XON and padding. */
const trailerBytes = new Set([0x0d, 0x0a, 0x8a, 0x11, 0x00]);
const letterO = 0x4f;
const zpad = 0x2a;
const zdle = 0x18;
/** The headers with which either side starts a session: ZRQINIT and ZRINIT. */
const startHeaders = ["*\x18B00", "*\x18B01"].map((header) => new TextEncoder().encode(header));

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
  /**
   * Settling: not yet known to be more than text. Draining: given up, while data is still on its way. Closing:
   * completed, but for the trailer.
   */
  #phase: "settling" | "running" | "draining" | "closing" | "over" = "settling";
  /** What came while settling: shown as output if the session turns out to be none. */
  #held: Uint8Array[] = [];
  #remindedAt = 0;
  /** Answered, but the other side has not yet begun its reply, whose first byte is a ZPAD. */
  #awaitingReply = false;
  /** The padding that begins a reply has come, and the next byte tells whether a header follows. */
  #replyPadding = false;
  #completed = false;
  #endedAsText = false;
  /** A sender's last word is "OO". */
  #lettersToSkip = 2;
  #drainQuietMs = quietAfterAbortMs;
  #drainUntil = 0;
  /** Until then, output that begins as a frame is late data of the session that was given up. */
  #lateUntil = 0;
  #lastWords: Uint8Array = new Uint8Array();
  #quietTimer?: ReturnType<typeof setTimeout>;
  readonly #reader = new FrameReader();

  constructor(
    protected readonly paneId: string,
    /** Writes to the terminal, after the output that it has been given. */
    private readonly show: (text: string) => void,
    /** Says something to the user in the pane, on a line of its own. */
    protected readonly notify: (line: string) => void,
    /** The output that announced the session, which is shown after all if it was only text. */
    private readonly leadIn: Uint8Array,
  ) {}

  /** Waits a moment before answering, for output that shows the header to be text. */
  start(): void {
    this.whenQuiet(settleMs, () => this.#confirm());
  }

  get isOver(): boolean {
    return this.#phase === "over";
  }

  /** Whether the session turned out to be none, so that the output given back may repeat its header. */
  get endedAsText(): boolean {
    return this.#endedAsText;
  }

  /** Whether the other side said goodbye. */
  get completed(): boolean {
    return this.#completed;
  }

  /**
   * Whether anything typed now would disturb the session. Once it is given up the keys go to the remote side
   * again, whatever is still on its way.
   */
  get holdsInput(): boolean {
    return this.#phase === "running";
  }

  /** A key that goes to the remote side: the user wants to see it again, whatever is still on its way. */
  typedInto(): void {
    if (this.#phase === "draining") this.#endDraining();
  }

  /** A key that the session keeps from the remote side: the user is told so, now and then. */
  heldBack(): void {
    if (Date.now() - this.#remindedAt < remindIntervalMs) return;
    this.#remindedAt = Date.now();
    this.notify("ZMODEM 传输进行中，输入未发送；按 Ctrl+C 取消传输");
  }

  /** Takes the pane's next output, and gives back what lies beyond the session. */
  consume(bytes: Uint8Array): Uint8Array {
    if (this.#phase === "settling") return this.#settle(bytes);
    if (this.#phase === "over" && this.#isLateFrame(bytes)) this.#enter("draining");
    if (this.#awaitingReply && this.#isNoReply(bytes)) return bytes;
    if (this.isRunning) this.received?.(bytes);
    this.#lastWords = concatBytes([this.#lastWords, bytes.subarray(-lastWordsSize)]).subarray(-lastWordsSize);
    let at = 0;
    while (at < bytes.length && (this.isRunning || this.#phase === "draining")) {
      const event = this.#reader.read(bytes[at++]);
      if (event) this.#handle(event);
    }
    if (this.#phase === "draining") this.#keepDraining();
    while (at < bytes.length && this.#phase === "closing" && this.#isTrailer(bytes[at])) at++;
    if (at < bytes.length) this.#phase = "over";
    return bytes.subarray(at);
  }

  /** The user has pressed Ctrl+C: the pane is theirs again at once. */
  cancel(): void {
    if (!this.isRunning) return;
    this.abort();
    this.notify("已取消 ZMODEM 传输");
    this.ended("cancelled here");
  }

  /** Drops the session without a word to anyone. */
  dispose(): void {
    this.#enter("over");
  }

  protected get isRunning(): boolean {
    return this.#phase === "running";
  }

  /** Starts the session's side of the dialogue, once the header has turned out to be no text. */
  protected abstract begin(): void;
  /** Gets each chunk of the running session, before its frames. */
  protected received?(bytes: Uint8Array): void;
  protected answer?(event: FrameEvent): void;
  /** Called at most once, and not for a session that the subclass has aborted itself. */
  protected abstract ended(how: ExchangeEnd): void;

  /** Output other than the start of a reply, from now until one begins, shows that nobody takes part. */
  protected awaitReply(): void {
    this.#awaitingReply = true;
    this.#replyPadding = false;
  }

  /** Ends a session whose other side never answered: there is nobody to tell, and nothing to drain. */
  protected giveUp(line: string): void {
    if (!this.isRunning) return;
    this.#enter("over");
    this.#endedAsText = true;
    this.notify(line);
  }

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

  #settle(bytes: Uint8Array): Uint8Array {
    const heldSize = this.#held.reduce((size, held) => size + held.length, 0);
    if (heldSize + bytes.length <= mostSettlingBytes && bytes.every((byte) => settlingBytes.has(byte))) {
      this.#held.push(bytes);
      return new Uint8Array();
    }
    this.#enter("over");
    this.#endedAsText = true;
    return concatBytes([this.leadIn, ...this.#held.splice(0), bytes]);
  }

  /**
   * A reply begins with its padding and a ZDLE. A terminal that echoes what it is sent shows our own answer back, and
   * its ZDLE as the text "^X"; only what begins as a header is taken for a reply.
   */
  #isNoReply(bytes: Uint8Array): boolean {
    for (const byte of bytes) {
      if (byte === zpad) {
        this.#replyPadding = true;
        continue;
      }
      if (!this.#replyPadding && settlingBytes.has(byte)) continue;
      this.#awaitingReply = false;
      if (this.#replyPadding && byte === zdle) return false;
      this.giveUp("这不是 ZMODEM 传输，终端已恢复");
      return true;
    }
    return false;
  }

  #confirm(): void {
    this.#phase = "running";
    this.consume(concatBytes(this.#held.splice(0)));
    if (this.isRunning) this.begin();
  }

  #enter(phase: "running" | "draining" | "closing" | "over"): void {
    clearTimeout(this.#quietTimer);
    if (phase === "draining" && this.#phase !== "draining") this.#drainUntil = Date.now() + longestDrainMs;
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

  /**
   * Whether output after the session was given up begins as a frame of it. A header that starts a session of its own
   * is left for the detector.
   */
  #isLateFrame(bytes: Uint8Array): boolean {
    if (Date.now() >= this.#lateUntil) return false;
    const first = bytes.findIndex((byte) => !trailerBytes.has(byte));
    if (first < 0 || bytes[first] !== zpad) return false;
    // The padding, then a ZDLE, unless the chunk was cut in between.
    const next = bytes.findIndex((byte, at) => at > first && byte !== zpad);
    if (next >= 0 && bytes[next] !== zdle) return false;
    return !startHeaders.some((header) => indexOfBytes(bytes, header, first) >= 0);
  }

  #keepDraining(): void {
    if (Date.now() >= this.#drainUntil) this.#endDraining();
    else this.whenQuiet(this.#drainQuietMs, () => this.#endDraining());
  }

  #endDraining(): void {
    this.#enter("over");
    this.#drainQuietMs = quietAfterCancelMs;
    this.#lateUntil = Date.now() + lateFrameMs;
    this.show(trailingText(this.#lastWords));
  }
}
