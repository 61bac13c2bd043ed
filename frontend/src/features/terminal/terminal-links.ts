import type { IBufferLine, ILink, ILinkHandler, ILinkProvider, Terminal } from "@xterm/xterm";
import { toast } from "sonner";
import { backend } from "@/platform";
import { confirmDialog, reportAs } from "@/ui";

const openableSchemes = new Set(["http:", "https:", "mailto:"]);

/** The address a link may be opened at, or null. Terminal output is the remote side's to write, so this is strict. */
export function openableTarget(address: string): string | null {
  const text = address.trim();
  // Control characters and blanks have no place in an address, and would let one address pass for another.
  if (text === "" || /[\s\p{Cc}\p{Cf}]/u.test(text)) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  return openableSchemes.has(url.protocol) ? text : null;
}

/** A plain click belongs to the terminal (focus, selection); only Ctrl or ⌘ with the main button opens. */
const asksToOpen = (event: MouseEvent) => event.button === 0 && (event.ctrlKey || event.metaKey);

function refuse(target: string) {
  toast.warning("终端中的链接未打开：只能打开 http、https 和 mailto 地址", { description: target.slice(0, 300) });
}

/**
 * Opens a link that the terminal found in plain text: what the user sees is the address itself, so Ctrl+click
 * opens it at once.
 */
export function openTextLink(event: MouseEvent, address: string): void {
  if (!asksToOpen(event)) return;
  const target = openableTarget(address);
  if (target) backend.openUrl(target).catch(reportAs("打开链接失败"));
  else refuse(address);
}

/**
 * Opens a link that the remote program set with an escape sequence. Its visible text may name any address, so the
 * real target is shown and confirmed first.
 */
export async function openEmbeddedLink(event: MouseEvent, address: string): Promise<void> {
  if (!asksToOpen(event)) return;
  const target = openableTarget(address);
  if (!target) {
    refuse(address);
    return;
  }
  const confirmed = await confirmDialog({
    title: "打开终端中的链接？",
    message: `这段文字链接到：\n${target}\n\n显示的文字由远程程序写入，可能与实际地址不同。`,
    confirmLabel: "打开链接",
  });
  if (confirmed) await backend.openUrl(target).catch(reportAs("打开链接失败"));
}

/** Names the target under the pointer, since the text of an embedded link need not be its address. */
function linkHover(term: () => Terminal | undefined) {
  return {
    hover(_event: MouseEvent, address: string) {
      const element = term()?.element;
      if (element) element.title = `Ctrl+单击打开 ${address.slice(0, 500)}`;
    },
    leave() {
      term()?.element?.removeAttribute("title");
    },
  };
}

/** For the terminal's own handling of embedded links, which would otherwise raise the web view's dialog. */
export function embeddedLinkHandler(term: () => Terminal | undefined): ILinkHandler {
  return {
    activate: (event, address) => void openEmbeddedLink(event, address),
    ...linkHover(term),
    // Every scheme reaches `activate`, which refuses all but the few it opens, and says so.
    allowNonHttpProtocols: true,
  };
}

export const textLinkHover = linkHover;

/** A mail address written out with its scheme; the terminal's own finder knows only addresses with a host. */
const mailAddress = /mailto:[^\s"'<>()[\]{}|\\^`]+[^\s"'<>()[\]{}|\\^`:,.!?;]/gi;

/** The text of a row and, for each of its characters, the column it is drawn in (from 1). */
function rowText(line: IBufferLine): { text: string; columns: number[] } {
  let text = "";
  const columns: number[] = [];
  for (let x = 0; x < line.length; x++) {
    const chars = line.getCell(x)?.getChars() ?? "";
    if (!chars && line.getCell(x)?.getWidth() === 0) continue;
    for (const _ of chars || " ") columns.push(x + 1);
    text += chars || " ";
  }
  return { text, columns };
}

/** Finds plain `mailto:` addresses, which open as plain addresses do. */
export function mailLinkProvider(term: () => Terminal | undefined): ILinkProvider {
  return {
    provideLinks(y, callback) {
      const line = term()?.buffer.active.getLine(y - 1);
      if (!line) return callback(undefined);
      const { text, columns } = rowText(line);
      const links: ILink[] = [...text.matchAll(mailAddress)].map((match) => ({
        text: match[0],
        range: { start: { x: columns[match.index], y }, end: { x: columns[match.index + match[0].length - 1], y } },
        activate: openTextLink,
        ...linkHover(term),
      }));
      callback(links.length > 0 ? links : undefined);
    },
  };
}
