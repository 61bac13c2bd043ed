import type { FitAddon } from "@xterm/addon-fit";
import type { SearchAddon } from "@xterm/addon-search";
import type { Terminal } from "@xterm/xterm";
import { appStore, locatePane, providePaneIo } from "@/store";
import { noticeEnded, remindEnded } from "./open-pane";
import type { PaneOutput } from "./output/pane-output";
import type { PaneLink } from "./pane-link";

/** What a pane keeps for its whole life, however often its view is mounted. */
export interface PaneStreamState {
  term: Terminal;
  fit: FitAddon;
  search: SearchAddon;
  /** The element the terminal lives in. Each mount of the view moves it into place. */
  hostEl: HTMLElement;
  output: PaneOutput;
  /** The back-end pane behind the terminal; a reconnection replaces it. */
  link?: PaneLink;
}

export const paneStreams = new Map<string, PaneStreamState>();

export function disposePaneStream(paneId: string): void {
  const stream = paneStreams.get(paneId);
  if (!stream) return;
  paneStreams.delete(paneId);
  stream.output.dispose();
  stream.hostEl.remove();
  stream.term.dispose();
}

const interrupt = "\x03";

providePaneIo({
  async release(paneId) {
    const link = paneStreams.get(paneId)?.link;
    disposePaneStream(paneId);
    await link?.close();
  },
  async retire(paneId) {
    await paneStreams.get(paneId)?.link?.retire();
  },
  markEnded(paneId) {
    paneStreams.get(paneId)?.link?.markEnded();
  },
  noticeEnded(paneId, reason) {
    const stream = paneStreams.get(paneId);
    if (stream) noticeEnded(stream, reason);
  },
  write(paneId, data) {
    const stream = paneStreams.get(paneId);
    const status = locatePane(appStore.getState().tabs, paneId)?.leaf.status;
    if (stream && status !== undefined && status !== "connected") {
      remindEnded(stream, status === "connecting");
      return Promise.resolve();
    }
    if (stream?.output.transferFilter?.takesInput(data)) return Promise.resolve();
    if (data === interrupt) stream?.output.catchUp();
    return stream?.link ? stream.link.write(data, stream.output.encoding) : null;
  },
});

export function focusPane(paneId: string | undefined): void {
  if (paneId) paneStreams.get(paneId)?.term.focus();
}

/** The shown buffer's lines from `first` on, without trailing blanks. */
export function readTerminalLines(term: Terminal, first = 0): string[] {
  const buffer = term.buffer.active;
  const lines: string[] = [];
  for (let row = first; row < buffer.length; row++)
    lines.push(buffer.getLine(row)?.translateToString().trimEnd() ?? "");
  return lines.slice(0, lines.findLastIndex(Boolean) + 1);
}

/** A pane's most recent output, as context for the AI assistant. */
export function readTerminalTail(paneId: string, lineCount = 60): string {
  const term = paneStreams.get(paneId)?.term;
  if (!term) return "";
  const first = Math.max(0, term.buffer.active.length - Math.max(10, lineCount));
  // A line that the terminal wrapped is joined again: a secret in two halves would slip past redaction.
  const rowAt = (index: number) => term.buffer.active.getLine(first + index);
  const text = readTerminalLines(term, first)
    .map((row, index) => (rowAt(index + 1)?.isWrapped ? rowAt(index)?.translateToString(true) : `${row}\n`))
    .join("");
  return text.trimEnd().slice(-6000);
}
