import { setTimeout as sleep } from "node:timers/promises";

/** Long enough for a sanitizer build on a busy machine. Only a failing test waits this long. */
export const PATIENCE_MS = Number(process.env.TESSARON_PATIENCE_MS ?? 45_000);

type Falsy = false | 0 | "" | null | undefined;

/** Polls until `probe` yields something truthy, and returns that. `what` completes "timed out waiting for". */
export async function waitFor<T>(
  probe: () => T | Falsy | Promise<T | Falsy>,
  what: string | (() => string | Promise<string>) = String(probe),
  timeoutMs = PATIENCE_MS,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (let pause = 2; ; pause = Math.min(pause * 1.5, 50)) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline)
      throw new Error(`timed out waiting for ${typeof what === "string" ? what : await what()}`);
    await sleep(pause);
  }
}

export function matches(text: string, pattern: string | RegExp): boolean {
  return typeof pattern === "string" ? text.includes(pattern) : text.search(pattern) >= 0;
}
