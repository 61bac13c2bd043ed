/** A file mode as the octal text that the user edits. */

export const modeValue = (text: string) => Number.parseInt(text || "0", 8);

export const keepOctalDigits = (text: string) => text.replace(/[^0-7]/g, "").slice(0, 4);

/** A text of four digits stays one. */
export function toggleModeBit(text: string, bit: number): string {
  return (modeValue(text) ^ bit).toString(8).padStart(Math.max(3, text.length), "0");
}
