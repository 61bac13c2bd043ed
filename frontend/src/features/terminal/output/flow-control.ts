export const flowHighWater = 2 * 1024 * 1024;
/**
 * High enough that what the terminal still has lasts until the first output after resuming arrives: at 28 MB/s,
 * 512 KiB lasted 18 ms, less than that round trip through the shell and a busy page.
 */
export const flowLowWater = 1536 * 1024;
export const flowResendIntervalMs = 1000;

/** Counts the output that a terminal has yet to parse, and pauses its source while that is too much. */
export class FlowControl {
  #pendingBytes = 0;
  #paused = false;
  #pauseSentAt = 0;

  constructor(private readonly setPaused: (paused: boolean) => void) {}

  received(bytes: number): void {
    this.#pendingBytes += bytes;
    if (this.#pendingBytes > flowHighWater) this.#pause();
  }

  written(bytes: number): void {
    this.#pendingBytes = Math.max(0, this.#pendingBytes - bytes);
    if (this.#pendingBytes <= flowLowWater) this.#resume();
    else if (this.#paused) this.#pause();
  }

  reset(): void {
    this.#pendingBytes = 0;
    this.#resume();
  }

  /** The request is repeated now and then, because a lost one is never reported. */
  #pause(): void {
    const now = Date.now();
    if (this.#paused && now - this.#pauseSentAt < flowResendIntervalMs) return;
    this.#paused = true;
    this.#pauseSentAt = now;
    this.setPaused(true);
  }

  #resume(): void {
    if (!this.#paused) return;
    this.#paused = false;
    this.setPaused(false);
  }
}
