/** A chunk of a pane's output as it arrived: bytes, or a text that stands for its UTF-8 bytes. */
export type OutputChunk = Uint8Array | string;

const encoder = new TextEncoder();

export const bytesOf = (chunk: OutputChunk): Uint8Array => (typeof chunk === "string" ? encoder.encode(chunk) : chunk);

/** Whether the bytes end in the middle of a UTF-8 character, or might. */
export function endsInsideCharacter(bytes: Uint8Array): boolean {
  let continuations = 0;
  while (continuations < 3 && continuations < bytes.length && (bytes.at(-1 - continuations) ?? 0) >> 6 === 0b10) {
    continuations++;
  }
  const lead = bytes.at(-1 - continuations) ?? 0;
  if (lead >> 6 !== 0b11) return continuations === 3;
  const length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  return continuations + 1 < length;
}
