// biome-ignore-all lint/suspicious/noControlCharactersInRegex: these patterns describe terminal control sequences

const ESC = "\x1b";

/** How far from the end of a text an unfinished sequence may start and still be held back. */
export const maxEscapeTail = 256;

/**
 * One escape sequence: an OSC, a CSI, a control string, or a short escape such as `ESC 7` and `ESC ( B`.
 * A string's body stops at the next ESC, as it does in the terminal; that also keeps the search linear.
 */
export const escapeSequencePattern =
  /\x1b(?:\][^\x07\x1b]*(?:\x07|\x1b\\)|\[[0-?]*[ -/]*[@-~]|[PX^_][^\x1b]*\x1b\\|[ -/]*[0-~])/g;

const unfinishedSequence = /^\x1b(?:\][^\x07\x1b]*\x1b?|\[[0-?]*[ -/]*|[PX^_][^\x1b]*\x1b?|[ -/]*)$/;
const privateModeChange = /\x1b\[\?([\d;]+)([hl])/g;
const altScreenModes = new Set(["1049", "1047", "47"]);

/** The text as a log file wants it: no escape sequences and no carriage returns. */
export function stripEscapes(text: string): string {
  return text.replace(escapeSequencePattern, "").replaceAll("\r", "");
}

/** Cuts off an escape sequence that the next chunk has yet to finish. */
export function splitTrailingEscape(text: string): { complete: string; tail: string } {
  const recent = text.slice(-maxEscapeTail);
  const last = recent.lastIndexOf(ESC);
  // A final ESC may be the first half of the terminator of a string that began earlier.
  const starts = last === recent.length - 1 ? [recent.lastIndexOf(ESC, last - 1), last] : [last];
  const start = starts.find((index) => index >= 0 && unfinishedSequence.test(recent.slice(index)));
  if (start === undefined) return { complete: text, tail: "" };
  const tail = recent.slice(start);
  return { complete: text.slice(0, -tail.length), tail };
}

/** Whether the alternate screen is shown after `text`, given whether it was before. */
export function trackAltScreen(text: string, altScreen: boolean): boolean {
  if (!text.includes(`${ESC}[?`)) return altScreen;
  let shown = altScreen;
  for (const [, modes, action] of text.matchAll(privateModeChange)) {
    if (modes.split(";").some((mode) => altScreenModes.has(mode))) shown = action === "h";
  }
  return shown;
}
