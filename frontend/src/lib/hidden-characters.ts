/**
 * Characters that show as nothing, or move the text around them, and how to show them: a name or a command with a
 * direction override or a zero-width space in it must read as what it is, not as what it draws.
 */

/** Control characters but the line feed and the tab, soft hyphens, joiners, zero-width characters, direction marks
 * and overrides, invisible operators, blank letters and fillers, variation selectors, tags, and the spaces other than
 * the ordinary one: a shell reads a no-break space as part of a word, where the eye sees a gap. */
export function isHidden(code: number): boolean {
  const ranges: [number, number][] = [
    [0x00, 0x08],
    [0x0b, 0x1f],
    [0x7f, 0xa0],
    [0xad, 0xad],
    [0x34f, 0x34f],
    [0x61c, 0x61c],
    [0x115f, 0x1160],
    [0x1680, 0x1680],
    [0x17b4, 0x17b5],
    [0x180b, 0x180f],
    [0x2000, 0x200f],
    [0x2028, 0x202f],
    [0x205f, 0x206f],
    [0x2800, 0x2800],
    [0x3000, 0x3000],
    [0x3164, 0x3164],
    [0xfe00, 0xfe0f],
    [0xfeff, 0xfeff],
    [0xffa0, 0xffa0],
    [0xfff9, 0xfffb],
    [0x1d173, 0x1d17a],
    [0xe0000, 0xe007f],
    [0xe0100, 0xe01ef],
  ];
  return ranges.some(([first, last]) => code >= first && code <= last);
}

/** The text with every hidden character written out as its code, so that the user reads what would run. A run of
 * one character is written once with its count, so that a hundred of them cannot push the rest out of sight. */
export function visiblePieces(text: string): { text: string; hidden: boolean }[] {
  const pieces: { text: string; hidden: boolean }[] = [];
  let plainStart = 0;
  for (let at = 0; at < text.length; ) {
    const code = text.codePointAt(at) ?? 0;
    const size = code > 0xffff ? 2 : 1;
    if (!isHidden(code)) {
      at += size;
      continue;
    }
    if (at > plainStart) pieces.push({ text: text.slice(plainStart, at), hidden: false });
    let count = 0;
    while (text.codePointAt(at) === code) {
      at += size;
      count++;
    }
    const shown = `\\u{${code.toString(16).toUpperCase().padStart(4, "0")}}`;
    pieces.push({ text: count > 1 ? `${shown}×${count}` : shown, hidden: true });
    plainStart = at;
  }
  if (plainStart < text.length) pieces.push({ text: text.slice(plainStart), hidden: false });
  return pieces;
}

/** The same as one text, for places that show a line of it. */
export function revealHidden(text: string): string {
  return visiblePieces(text)
    .map((piece) => piece.text)
    .join("");
}
