import { commonEnds } from "./common-ends";

/** The position in `text` that lies `count` characters after `from` in a text area, where CR LF is one. */
function advance(text: string, from: number, count: number): number {
  let at = from;
  for (let left = count; left > 0; left--) at += text.startsWith("\r\n", at) ? 2 : 1;
  return at;
}

/**
 * A text area turns every line end into LF. This carries its edit over to `text`, whose other line ends stay as they
 * are. New lines end as the first one does.
 */
export function applyEdit(text: string, shown: string): string {
  if (!text.includes("\r")) return shown;
  const before = text.replace(/\r\n?/g, "\n");
  const [prefix, suffix] = commonEnds(before, shown);
  const start = advance(text, 0, prefix);
  const end = advance(text, start, before.length - prefix - suffix);
  const inserted = shown.slice(prefix, shown.length - suffix).replaceAll("\n", text.match(/\r?\n/)?.[0] ?? "\r");
  return text.slice(0, start) + inserted + text.slice(end);
}
