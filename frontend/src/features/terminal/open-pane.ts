import { backend } from "@/platform";
import { product } from "@/product";
import { appStore, type PaneLeaf } from "@/store";
import type { NoticeTerminal } from "./output/pane-output";
import { PaneLink } from "./pane-link";
import type { PaneStreamState } from "./pane-streams";

const cyan = 36;
const red = 31;
const yellow = 33;

/**
 * A full-screen program that died with its connection leaves its modes behind, and the next shell would be sent
 * mouse reports on a screen without scrollback. This undoes them and keeps the contents.
 */
function programModesLeft({ buffer }: NoticeTerminal): string {
  return `${buffer.active.type === "alternate" ? "\x1b[?1049l" : ""}\x1b[!p\x1b[?1000l\x1b[?1006l`;
}

/** Leaving the alternate screen puts the cursor back where the normal screen had it, so that one is asked. */
function onEmptyLine({ buffer: { normal } }: NoticeTerminal): boolean {
  const line = normal.getLine(normal.baseY + normal.cursorY);
  return normal.cursorX === 0 && !line?.translateToString(true);
}

/**
 * Queues a notice behind the output that the pane has received, so that it is read last and on lines of its own:
 * the output may end in the middle of a line, and a flood may still wait to be drawn.
 */
function writeNotice(stream: PaneStreamState, color: number, lines: string[], leaveModes = false) {
  // An error text may quote the peer, so it gets no say over the terminal.
  const shown = lines.map((line) => `\x1b[${color}m[${product.name}] ${line.replace(/\p{Cc}/gu, " ")}\x1b[0m`);
  stream.output.notice((term) => {
    const modes = leaveModes ? programModesLeft(term) : "";
    return `${modes}${onEmptyLine(term) ? "\r" : "\r\n"}${shown.join("\r\n")}\r\n`;
  });
}

/** A line of the program's own in the pane, after the output it has received. */
export function sayInPane(stream: PaneStreamState, line: string): void {
  writeNotice(stream, yellow, [line]);
}

const reconnectHint = "点击窗格顶部的「重连」重新连接";
/** How often typing into an ended pane repeats that nothing was sent. */
const remindIntervalMs = 3000;
const remindedAt = new WeakMap<PaneStreamState, number>();

/** Says in the pane that its shell or connection has ended, and how to get a new one. */
export function noticeEnded(stream: PaneStreamState, reason: string | null | undefined): void {
  writeNotice(stream, red, [`会话已结束${reason ? ` (${reason})` : ""}`, reconnectHint], true);
}

/** What is typed into a pane without a shell goes nowhere; the pane says so rather than swallow it. */
export function remindEnded(stream: PaneStreamState, reconnecting: boolean): void {
  if (Date.now() - (remindedAt.get(stream) ?? 0) < remindIntervalMs) return;
  remindedAt.set(stream, Date.now());
  if (reconnecting) writeNotice(stream, yellow, ["正在重新连接，输入未发送"]);
  else writeNotice(stream, yellow, ["连接已断开，输入未发送", reconnectHint]);
}

/** Opens the back-end pane behind a terminal, unless it has been opened since the leaf's last reconnection. */
export function openPane(stream: PaneStreamState, { kind, sessionId, paneId, reconnectNonce = 0 }: PaneLeaf): void {
  if (stream.link?.reconnectNonce === reconnectNonce) return;
  if (stream.link) {
    stream.output.reset();
    writeNotice(stream, cyan, ["Reconnecting session..."], true);
  }
  const { term } = stream;
  const { protocol, hostLabel, localShell } = appStore.getState().sessions[sessionId] ?? {};
  const link = new PaneLink(
    kind,
    paneId,
    reconnectNonce,
    backend.openShellPane(kind, sessionId, paneId, term.cols || 96, term.rows || 28, protocol, hostLabel, localShell),
  );
  stream.link = link;
  link.opened.then(
    () => link.resize(term.cols, term.rows),
    (error) => {
      if (stream.link !== link) return;
      writeNotice(stream, red, [`打开终端失败: ${error}`]);
      appStore.getState().markPaneDisconnected(paneId);
    },
  );
}
