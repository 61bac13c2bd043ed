/** Remote (POSIX) and local (Windows or POSIX) paths as plain text; nothing is resolved. */

import { revealHidden } from "./hidden-characters";

export function joinRemotePath(dir: string, name: string): string {
  return `${dir.replace(/\/+$/, "")}/${name.replace(/^\/+/, "")}`;
}

export function remoteParentPath(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  const cut = trimmed.lastIndexOf("/");
  return cut <= 0 ? "/" : trimmed.slice(0, cut);
}

/** The parent of a path of either kind. A root is its own parent, and an empty path has an empty one. */
export function parentPathAny(path: string): string {
  const text = path.trim();
  if (!text) return "";
  if (!/^[a-z]:/i.test(text)) return remoteParentPath(text);
  const trimmed = text.replace(/[/\\]+$/, "");
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  return cut <= 2 ? `${text.slice(0, 2)}\\` : trimmed.slice(0, cut);
}

/** What follows the last separator of either kind. */
export function lastPathSegment(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/**
 * A name or path for the eye. The back end sends a byte that is no part of UTF-8 as a lone surrogate from U+DC80 to
 * U+DCFF, which the page keeps as it is to name the file again; here such a byte shows as "\xE9". A character that
 * draws nothing or turns the text around shows as its code, so that "invoice\u{202E}gpj.sh" reads as what it is.
 */
export function readablePath(text: string): string {
  const bytesShown = text.replace(
    /(?<![\uD800-\uDBFF])[\uDC80-\uDCFF]/g,
    (unit) => `\\x${(unit.charCodeAt(0) & 0xff).toString(16).toUpperCase()}`,
  );
  return revealHidden(bytesShown).replace(collapsedBlanks, (blanks) =>
    [...blanks].map((blank) => `\\u{${blank.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0")}}`).join(""),
  );
}

/**
 * Blanks that a page draws as one space or as nothing: a line break, a tab and spaces at either end. Two names that
 * differ only by them would look alike. A run of spaces inside a name is drawn as it is where names are shown.
 */
const collapsedBlanks = /[\t\n]|^ +| +$/g;
