/**
 * Values that the page's styles are given from settings, hosts or recordings. Each is checked against what it stands
 * for before it is used: a font list handed to the terminal lands in a style sheet as it is, where `}` would end the
 * rule and start others of its own.
 */

const defaultFontFamily = '"JetBrains Mono", "Cascadia Code", "Fira Code", Consolas, monospace';

function isFontFamily(family: string): boolean {
  if (family.startsWith('"') || family.startsWith("'")) {
    return family.length >= 3 && family.endsWith(family[0] ?? "") && !/["'\\\n\r\f;{}<>]/.test(family.slice(1, -1));
  }
  // Words of letters, digits, "_" and "-", none starting with a digit.
  return family !== "" && family.split(/ +/).every((word) => /^(?!-?\d)[\p{L}\p{N}_-]+$/u.test(word));
}

/** Whether a text is a list of font names: each quoted or of plain words, apart by commas, and nothing else. */
export function isFontFamilyList(text: string): boolean {
  return text.length <= 512 && text.trim() !== "" && text.split(",").every((family) => isFontFamily(family.trim()));
}

/** The font list if it is one, else the default. */
export function safeFontFamily(text: unknown): string {
  return typeof text === "string" && isFontFamilyList(text) ? text : defaultFontFamily;
}

export function isHexColor(text: unknown): text is string {
  return typeof text === "string" && /^#(?:[\da-f]{3,4}|[\da-f]{6}|[\da-f]{8})$/i.test(text);
}

/** The colour if it is one of the `#rgb` forms, nothing for no colour, and `fallback` for anything else. */
export function safeColor(text: unknown, fallback = "#38BDF8"): string | undefined {
  if (text === undefined || text === null || text === "") return undefined;
  return isHexColor(text) ? text : fallback;
}
